// The working capital on the base: the withdrawals the budget authorises and the one the pending
// decisions propose, never negative, the decisions that count, the one row per establishment saved
// by an insert then by updates, and the printed sheet.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "db/testing/printers.h"
#include "framework/exceptions.h"
#include "framework/message_dialog.h"
#include "pilvo/budget_decisions/tests/decisions_fixture.h"
#include "pilvo/budget_decisions/working_capital.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo::budget_decisions;
using namespace qor::testing;
using namespace decisions_test;

namespace {

class Fonds : public TestImpressionDecisions {
  protected:
    static void SetUpTestSuite() { Demarrer("test_working_capital"); }
    void SetUp() override {
        TestImpressionDecisions::SetUp();
        c().Execute("DELETE FROM FONDS_ROULEMENT");
        // A capital section: expenses 5000 on line 10, grants 1200 on line 9 (1311), other revenue
        // 300 on line 8 (1068).
        c().Execute("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES "
                    "(1003, 1068, '0750001A'), (1004, 1311, '0750001A')");
        c().Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION, CREDITS) VALUES (22, 3, 'R', 0)");
        c().Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, BUDGETISE) "
                    "VALUES (8, 22, NULL, NULL, 1003, 300), (9, 22, NULL, NULL, 1004, 1200), (10, 12, 100, 205, NULL, 5000)");
    }
    void TearDown() override {
        if (state->dm->InTransaction()) state->dm->Rollback();
        TestImpressionDecisions::TearDown();
    }
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

TEST_F(Fonds, TheBudgetsWithdrawalIsTheCapitalNeedLessTheOperatingResultAndNeverNegative) {
    TdmFondsRoulement f(*state->dm, state->Context());
    // Operating: revenues 800 + 250, expenses 1000 + 500 + 4000 + 0 + 300: result -4750.
    // Capital: 5000 - 1200 = 3800. Withdrawal: 3800 + 4750 = 8550.
    EXPECT_EQ(f.PrelevementsAutorises(), m("8550"));
    // An operating section that covers the capital need: 0, not negative.
    c().Execute("UPDATE IMPUTATIONS SET BUDGETISE = 20000 WHERE IMPUTATION_ID = 4");
    EXPECT_EQ(f.PrelevementsAutorises(), m("0"));
}

TEST_F(Fonds, TheProposedWithdrawalCountsThePendingDecisionsThatCount) {
    TdmFondsRoulement f(*state->dm, state->Context());
    EXPECT_EQ(f.PrelevementPropose(), m("0"));  // no pending decision
    // A levy of 400.50 into the capital section (expense line 10 receives it).
    struct Cas {
        const char* nom;
        const char* dbm;  // none: pending
        const char* attendu;
    };
    const Cas cas[] = {
        {"pending", nullptr, "400.50"},
        {"printed for the board, no result", "'V', NULL, 'O', 'N', NULL, NULL", "400.50"},
        {"refused by the board, not printed for the authorities", "'V', NULL, 'A', 'N', 'R', NULL", "0"},
        {"refused by the board, printed for the authorities", "'V', NULL, 'A', 'O', 'R', NULL", "400.50"},
        {"rejected by the authorities", "'V', NULL, 'A', 'A', 'A', 'R'", "0"},
        {"validated: applied already", "'V', '2024-03-01', 'A', 'A', 'A', 'A'", "0"},
    };
    for (const Cas& k : cas) {
        c().Execute("DELETE FROM LIGNES_OPERATIONS");
        c().Execute("DELETE FROM OPERATIONS_DBM");
        c().Execute("DELETE FROM OPERATIONS");
        c().Execute("DELETE FROM DBM");
        if (k.dbm)
            c().Execute(QStringLiteral("INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, DATE_VALIDATION, "
                                       "EDITION_CA, EDITION_AC, RESULTAT_CA_GLOBAL, RESULTAT_AC_GLOBAL) VALUES (7, "
                                       "'0750001A', 1, ") +
                        QString::fromLatin1(k.dbm) + QLatin1Char(')'));
        EcrireOperation(c(), 1, 1, 293, {{8, "E", "400.50"}, {10, "R", "400.50"}}, k.dbm ? 7 : -1);
        EXPECT_EQ(f.PrelevementPropose(), m(k.attendu)) << k.nom;
    }
}

TEST_F(Fonds, TheEstablishmentKeepsOneRowSavedByAnInsertThenUpdates) {
    TdmFondsRoulement f(*state->dm, state->Context());
    EXPECT_FALSE(f.Lire());
    EXPECT_EQ(f.CompteFinancier(), m("0"));
    TdmFondsRoulement autre(*state->dm, state->Context());
    EXPECT_FALSE(autre.Lire());  // opened before the first save...
    ASSERT_TRUE(f.Enregistrer(m("50000.25"), m("1200")));
    ASSERT_TRUE(f.Lire());
    EXPECT_EQ(f.CompteFinancier(), m("50000.25"));
    ASSERT_TRUE(autre.Enregistrer(m("60000"), m("0")));  // ...its save updates the row, never a second one
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM FONDS_ROULEMENT"), 1);
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT COMPTE_FINANCIER FROM FONDS_ROULEMENT"), m("60000"));
    // The key refuses a second row of the establishment.
    EXPECT_THROW(c().Execute("INSERT INTO FONDS_ROULEMENT (FOND_ID, ETABLISSEMENT_ID) VALUES (999999, '0750001A')"),
                 db::DbDuplicateKey);
}

// Two workstations save the working capital at once: the one whose save was under way when the
// other committed is told and writes nothing; the committed values stay.
TEST_F(Fonds, ASaveOverlappingAnotherWorkstationsSaveIsToldAndWritesNothing) {
    TdmFondsRoulement premier(*state->dm, state->Context());
    EXPECT_FALSE(premier.Lire());  // its dialog opens on no row
    ASSERT_TRUE(premier.Enregistrer(m("1000"), m("0")));
    ProgramState poste;  // the second workstation, its own connection
    SetDmMain(state->dm.get());
    TdmFondsRoulement second(*poste.dm, poste.Context());
    ASSERT_TRUE(second.Lire());
    ASSERT_TRUE(premier.Lire());
    bool fait = false;
    premier.SetSondeSauvegarde([&] {
        if (fait) return;
        fait = true;
        ASSERT_TRUE(second.Enregistrer(m("2000"), m("150")));
    });
    const std::size_t avant = messages.Messages().size();
    EXPECT_FALSE(premier.Enregistrer(m("3000"), m("0")));
    ASSERT_EQ(messages.Messages().size(), avant + 1);
    EXPECT_EQ(messages.Messages().back().text, PrepareMessageText(EConcurrence::Texte()));
    EXPECT_FALSE(state->dm->InTransaction());
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT COMPTE_FINANCIER FROM FONDS_ROULEMENT"), m("2000"));
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT PRELEV_AUTORISE FROM FONDS_ROULEMENT"), m("150"));
    // Saved again, now that it has seen the other's change, it goes through.
    premier.SetSondeSauvegarde({});
    ASSERT_TRUE(premier.Enregistrer(m("3000"), m("0")));
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT COMPTE_FINANCIER FROM FONDS_ROULEMENT"), m("3000"));
}

// The dialog stays open for minutes: a save another workstation committed since it read the row is
// not overwritten by its OK, which is told and writes nothing.
TEST_F(Fonds, ASaveAfterAnotherWorkstationsSaveSinceTheReadingIsRefused) {
    TdmFondsRoulement premier(*state->dm, state->Context());
    EXPECT_FALSE(premier.Lire());  // its dialog opens on no row
    ASSERT_TRUE(premier.Enregistrer(m("1000"), m("0")));
    ASSERT_TRUE(premier.Lire());
    ProgramState poste;
    SetDmMain(state->dm.get());
    TdmFondsRoulement second(*poste.dm, poste.Context());
    ASSERT_TRUE(second.Lire());
    ASSERT_TRUE(second.Enregistrer(m("2000"), m("150")));
    const std::size_t avant = messages.Messages().size();
    EXPECT_FALSE(premier.Enregistrer(m("3000"), m("0")));
    ASSERT_EQ(messages.Messages().size(), avant + 1);
    EXPECT_EQ(messages.Messages().back().text, PrepareMessageText(EConcurrence::Texte()));
    EXPECT_FALSE(state->dm->InTransaction());
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT COMPTE_FINANCIER FROM FONDS_ROULEMENT"), m("2000"));
    EXPECT_EQ(premier.CompteFinancier(), m("2000"));  // what it now holds is the other's
}

// A save whose dialog never read the row has nothing to go by: refused, nothing written.
TEST_F(Fonds, ASaveThatReadNothingIsRefused) {
    TdmFondsRoulement f(*state->dm, state->Context());
    EXPECT_FALSE(f.Enregistrer(m("1000"), m("0")));
    EXPECT_EQ(messages.Last().text, EConcurrence::Texte());
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM FONDS_ROULEMENT"), 0);
}

TEST_F(Fonds, TheSheetPrintsTheFourAmounts) {
    QTemporaryDir dossier;
    TEntetePage e = TEntetePage::Lire(c(), kEtab);
    e.exercice = 2024;
    e.dateTravail = QDate(2024, 3, 15);
    auto r = TdmFondsRoulement::CreerEtat({m("50000"), m("8550"), m("400.5")}, e);
    const QString pdf = dossier.filePath(QStringLiteral("f.pdf"));
    r->printToPdf(pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString t = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    for (const char* s : {"Fonds de roulement saisi", "Montant au dernier compte financier", "Prélèvements déjà autorisés",
                          "Prélèvement proposé", "Fonds de roulement estimé", "50 000.00", "8 550.00", "400.50",
                          "41 049.50", "Académie de Paris"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
}

}  // namespace
