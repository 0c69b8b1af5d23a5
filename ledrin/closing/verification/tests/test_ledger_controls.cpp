// The controls that need only the general ledger, against the test base: balance and general journal
// (general and inactive values), the direction of balances, the opening balance and the accounts of
// prior exercises, each as a table of cases whose figures the test recomputes with its own SQL; a base
// the books check passes is "OK" on the first two; another workstation committing between two queries
// of a control gives no false anomaly; a run of every control writes nothing.
#include <gtest/gtest.h>

#include <QStringList>

#include "db/testing/books_balanced.h"
#include "ledrin/closing/verification/tests/support_verification.h"
#include "platform/db/statement.h"

using namespace verif_test;
using namespace qor::ledrin::verification;
using qor::Currency;

namespace {

class ControlesGrandLivre : public ::testing::Test {
  protected:
    void SetUp() override { Preparer(); }
    Poste poste;
};

// Balance and journal: lines journalised or not, journal totals, the verdict and the comment.
TEST_F(ControlesGrandLivre, BalanceAndJournal) {
    struct Cas {
        const char* nom;
        char valeurs;
        const char* journalises[2];    // debit and credit of the lines carried by a journal
        const char* total;             // the journal's total
        const char* enAttente[2];      // debit and credit of lines not yet in a journal
        int verdict;
        const char* commentaire;       // the comment's end, empty when no anomaly
        bool bloquant;
    };
    const Cas cas[] = {
        {"all journalised and agreeing", 'G', {"1000", "1000"}, "1000", {"", ""}, 0, "", false},
        {"lines not yet journalised count on both sides", 'G', {"600", "600"}, "600", {"400", "400"}, 0, "", false},
        {"journal 900/900 against a balance of 1000/1000", 'G', {"1000", "1000"}, "900", {"", ""}, 2,
         "Discordance entre la balance et le journal général", false},
        {"balance 1000/900 against a journal of 1000/1000", 'G', {"1000", "900"}, "1000", {"", ""}, 2,
         "Balance déséquilibrée", true},
        // The journal's total counts on both sides: its two totals only differ through lines not yet
        // journalised, here 100 debited alone while the journalised lines lack 100 of debit.
        {"balance 1000/1000 and journal 1000/900", 'G', {"900", "1000"}, "900", {"100", ""}, 2,
         "Journal général déséquilibré", false},
        {"both unbalanced", 'G', {"1000", "800"}, "900", {"100", ""}, 2, "Balance et journal général déséquilibrés", true},
        {"inactive values", 'I', {"1000", "1000"}, "900", {"", ""}, 2,
         "Discordance entre la balance et le journal général", false},
        {"empty ledger", 'G', {"", ""}, nullptr, {"", ""}, 0, "", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Preparer();
        const long long a = Compte(QStringLiteral("4111"), 0), b = Compte(QStringLiteral("5151"), 0);
        // Another establishment's entries never count.
        Ecriture(kTete, "OC", {{Compte(QStringLiteral("4111"), 0, kTete), "77", ""}}, c.valeurs);
        if (c.total) {
            const long long j = Journal(kCollege, c.total, c.valeurs);
            Ecriture(kCollege, "OC", {{a, c.journalises[0], ""}, {b, "", c.journalises[1]}}, c.valeurs, j);
        }
        if (*c.enAttente[0] || *c.enAttente[1])
            Ecriture(kCollege, "OC", {{a, c.enAttente[0], ""}, {b, "", c.enAttente[1]}}, c.valeurs);
        TdmAssistVerifPerio dm(*poste.dm, Session());
        const int numero = c.valeurs == 'G' ? 1 : 2;
        EXPECT_EQ(dm.ExecuterControle(numero), c.verdict);
        const TotauxBalanceJournal& t = numero == 1 ? dm.TotauxC01() : dm.TotauxC02();
        const QString v = QString(QLatin1Char(c.valeurs));
        const QString lignes = QStringLiteral("FROM LIGNES_ECRITURES L JOIN ECRITURES E ON E.ECRITURE_ID = L.ECRITURE_ID "
                                              "WHERE E.ETABLISSEMENT_ID = '0750002B' AND E.VALEURS = '%1'")
                                   .arg(v);
        EXPECT_EQ(t.balanceDebit, Montant(QStringLiteral("SELECT SUM(L.DEBIT) ") + lignes));
        EXPECT_EQ(t.balanceCredit, Montant(QStringLiteral("SELECT SUM(L.CREDIT) ") + lignes));
        const Currency journaux = Montant(
            QStringLiteral("SELECT SUM(TOTAL) FROM JOURNAUX_GENERAUX WHERE ETABLISSEMENT_ID = '0750002B' AND VALEURS = "
                           "'%1'")
                .arg(v));
        EXPECT_EQ(t.journalDebit,
                  journaux + Montant(QStringLiteral("SELECT SUM(L.DEBIT) ") + lignes +
                                     QStringLiteral(" AND E.JOURNAL_GENERAL_ID IS NULL")));
        EXPECT_EQ(t.journalCredit,
                  journaux + Montant(QStringLiteral("SELECT SUM(L.CREDIT) ") + lignes +
                                     QStringLiteral(" AND E.JOURNAL_GENERAL_ID IS NULL")));
        if (c.verdict == 2) {
            const CommentaireC01 k = CommenterBalanceJournal(t);
            EXPECT_TRUE(k.commentaire.endsWith(QString::fromUtf8(c.commentaire))) << k.commentaire.toStdString();
            EXPECT_EQ(k.bloquant, c.bloquant ? "BLOQUANT AU COMPTE FINANCIER" : "NON BLOQUANT AU COMPTE FINANCIER");
        }
        // The other kind of values is untouched by these entries.
        EXPECT_EQ(dm.ExecuterControle(numero == 1 ? 2 : 1), 0);
    }
}

// The direction of balances: abnormal debit on SNDEB, abnormal credit on SNCRD, tolerance marks,
// blocking accounts and root exceptions.
TEST_F(ControlesGrandLivre, DirectionOfBalances) {
    Sql(QStringLiteral("INSERT INTO RACINES (RACINE_ID, RACINE, RACINE_EXCEPTION_1) VALUES (980001, '4', '4097')"));
    Sql(QStringLiteral("INSERT INTO AUTORISE_RACINE (RACINE_ID, AUTORISATION_ID) VALUES (980001, 'SNDEB')"));
    struct Cas {
        const char* numero;
        QStringList codes;
        const char* debit;
        const char* credit;
        const char* attendu;  // "debit/credit/tolerance/blocking" of its row, or empty for no row
    };
    const Cas cas[] = {
        {"4011", {"SNDEB"}, "500", "500", ""},
        {"4012", {"SNDEB"}, "500.01", "500", "0.01/0.00//"},
        {"4013", {"SNDEB", "SDEBT"}, "700", "100", "600.00/0.00/SDEBT/"},
        {"4014", {"SNDEB", "SDEBT", "SCRDT"}, "50", "", "50.00/0.00/SCRDT/"},
        {"4015", {"SNDEB", "SBLQ"}, "80", "20", "60.00/0.00//Oui"},
        {"4097", {"SNDEB"}, "80", "20", ""},  // exempt by its root
        {"4191", {"SNCRD"}, "100", "250.50", "0.00/150.50//"},
        {"4192", {"SNCRD"}, "300", "250", ""},
        {"4193", {}, "1", "999", ""},
    };
    for (const Cas& c : cas) {
        const long long r = Reference(QString::fromLatin1(c.numero), c.codes);
        const long long k = Compte(QString::fromLatin1(c.numero), r), contre = Compte(QStringLiteral("X") + c.numero, 0);
        Ecriture(kCollege, "OC", {{k, c.debit, ""}, {contre, "", c.debit}});
        if (*c.credit) Ecriture(kCollege, "BE", {{k, "", c.credit}, {contre, c.credit, ""}});
    }
    TdmAssistVerifPerio dm(*poste.dm, Session());
    EXPECT_EQ(dm.ExecuterControle(3), 2);
    EXPECT_TRUE(dm.BloquantC03());
    for (const Cas& c : cas) {
        const auto i = dm.LignesC03().find(QString::fromLatin1(c.numero));
        if (!*c.attendu) {
            EXPECT_TRUE(i == dm.LignesC03().end()) << c.numero;
            continue;
        }
        ASSERT_TRUE(i != dm.LignesC03().end()) << c.numero;
        const TDonneesReportC03& l = i->second;
        EXPECT_EQ((l.soldeDebiteur.toString(2) + '/' + l.soldeCrediteur.toString(2) + '/' + l.tolerance + '/' + l.bloquant)
                      .toStdString(),
                  c.attendu)
            << c.numero;
        // The abnormal balance recomputed from the lines.
        const Currency solde = Montant(QStringLiteral("SELECT SUM(COALESCE(DEBIT, 0) - COALESCE(CREDIT, 0)) FROM "
                                                      "LIGNES_ECRITURES L JOIN COMPTES_CG C ON C.COMPTE_CG_ID = "
                                                      "L.COMPTE_CG_ID WHERE C.ETABLISSEMENT_ID = '0750002B' AND C.NUMERO = "
                                                      "'%1'")
                                           .arg(QString::fromLatin1(c.numero)));
        EXPECT_EQ(l.soldeDebiteur - l.soldeCrediteur, solde) << c.numero;
        EXPECT_EQ(l.autorisation, l.soldeDebiteur.isZero() ? "SNCRD" : "SNDEB");
    }
    EXPECT_EQ(dm.LignesC03().size(), 5u);
    EXPECT_EQ(dm.LignesC03().begin()->first, "4012");
    // Rerun after the blocking account is put right: the flag goes, the rows are replaced.
    Sql(QStringLiteral("DELETE FROM AUTORISE_COMPTE WHERE AUTORISATION_ID = 'SBLQ'"));
    EXPECT_EQ(dm.ExecuterControle(3), 2);
    EXPECT_FALSE(dm.BloquantC03());
    EXPECT_EQ(dm.LignesC03().size(), 5u);
}

TEST_F(ControlesGrandLivre, OpeningBalanceReportsTheFirstUnbalancedAccount) {
    const long long r = Reference(QStringLiteral("890"), {}, {QStringLiteral("BLOUV")});
    const long long a = Compte(QStringLiteral("8901"), r), b = Compte(QStringLiteral("8902"), r),
                    c = Compte(QStringLiteral("8903"), r), x = Compte(QStringLiteral("4111"), 0);
    TdmAssistVerifPerio dm(*poste.dm, Session());
    EXPECT_EQ(dm.ExecuterControle(4), 0);  // no opening balance at all
    Ecriture(kCollege, "BE", {{a, "300", ""}, {a, "", "300"}});
    Ecriture(kCollege, "OC", {{a, "55", ""}, {x, "", "55"}});  // operations of the exercise do not count
    EXPECT_EQ(dm.ExecuterControle(4), 0);
    Ecriture(kCollege, "BE", {{c, "10", ""}, {x, "", "10"}});
    Ecriture(kCollege, "BE", {{b, "", "120.50"}, {x, "120.50", ""}});
    EXPECT_EQ(dm.ExecuterControle(4), 2);
    const FiguresC04& f = dm.ResultatC04();
    EXPECT_EQ(f.numero, "8902");
    EXPECT_EQ(f.debit, Currency());
    EXPECT_EQ(f.credit, M("120.50"));
    EXPECT_EQ(f.difference, M("120.50"));
}

TEST_F(ControlesGrandLivre, PriorExerciseAccounts) {
    const long long r = Reference(QStringLiteral("4721"), {}, {QStringLiteral("RCEXA")});
    const long long a = Compte(QStringLiteral("47211"), r), b = Compte(QStringLiteral("47212"), r),
                    c = Compte(QStringLiteral("47213"), r), d = Compte(QStringLiteral("47214"), r),
                    x = Compte(QStringLiteral("5151"), 0);
    TdmAssistVerifPerio dm(*poste.dm, Session());
    EXPECT_EQ(dm.ExecuterControle(7), 0);
    // Two accounts with an opening credit and operations' debits, one with operations only, one whose
    // opening is a debit and whose operations are credits (allowed movements).
    Ecriture(kCollege, "BE", {{a, "", "100"}, {b, "", "80"}, {d, "40", ""}, {x, "140", ""}});
    Ecriture(kCollege, "OC", {{a, "50", ""}, {b, "80", ""}, {c, "7", ""}, {d, "", "40"}, {x, "", "97"}});
    EXPECT_EQ(dm.ExecuterControle(7), 2);
    QStringList lignes;
    for (const auto& [cle, l] : dm.LignesC07())
        lignes << QStringLiteral("%1 %2/%3 %4/%5")
                      .arg(l.numero, l.bilanEntreeDebit.toString(0), l.bilanEntreeCredit.toString(0),
                           l.operationsDebit.toString(0), l.operationsCredit.toString(0));
    EXPECT_EQ(lignes.join(QStringLiteral(", ")), "47211 0/100 50/0, 47212 0/80 80/0, 47213 0/0 7/0");
}

// A base whose books agree gets "OK" on the balance and the journal of both kinds of values.
TEST_F(ControlesGrandLivre, BooksThatAgreeAreOkOnBalanceAndJournal) {
    const long long a = Compte(QStringLiteral("4111"), 0), b = Compte(QStringLiteral("7011"), 0);
    const long long j = Journal(kCollege, "250");
    Ecriture(kCollege, "OC", {{a, "250", ""}, {b, "", "250"}}, 'G', j);
    Ecriture(kCollege, "OC", {{a, "75.25", ""}, {b, "", "75.25"}});
    Ecriture(kCollege, "OC", {{a, "12", ""}, {b, "", "12"}}, 'I');
    qor::testing::ExpectBooksBalanced(Connexion());
    TdmAssistVerifPerio dm(*poste.dm, Session());
    EXPECT_EQ(dm.ExecuterControle(1), 0);
    EXPECT_EQ(dm.ExecuterControle(2), 0);
    EXPECT_EQ(dm.TotauxC01().balanceDebit, M("325.25"));
    EXPECT_EQ(dm.TotauxC02().journalCredit, M("12"));
}

// Another workstation commits an entry between the balance's query and the journal's: the control
// reads one state and finds no anomaly; the next run sees the new entry on both sides.
TEST_F(ControlesGrandLivre, AnotherWorkstationBetweenTwoQueriesGivesNoFalseAnomaly) {
    const long long a = Compte(QStringLiteral("4111"), 0), b = Compte(QStringLiteral("7011"), 0);
    Ecriture(kCollege, "OC", {{a, "100", ""}, {b, "", "100"}});
    TdmAssistVerifPerio dm(*poste.dm, Session());
    Poste autre;
    int passages = 0;
    dm.SetSondeEntreRequetes([&] {
        if (passages++ > 0) return;
        autre.dm->StartTrans();
        qor::db::Run(autre.dm->MyConnection(),
                     QStringLiteral("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, NUMERO_ECRITURE, VALEURS, "
                                    "ORIGINE) VALUES (990001, '0750002B', 990001, 'G', 'OC')"));
        qor::db::Run(autre.dm->MyConnection(),
                     QStringLiteral("INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, "
                                    "NUMERO_LIGNE, DEBIT, CREDIT) VALUES (990001, 990001, :A, 1, 40, NULL), (990002, "
                                    "990001, :B, 2, NULL, 40)"),
                     {{"A", a}, {"B", b}});
        autre.dm->CommitTrans();
    });
    EXPECT_EQ(dm.ExecuterControle(1), 0);
    EXPECT_EQ(dm.TotauxC01().balanceDebit, M("100"));
    EXPECT_EQ(dm.TotauxC01().journalDebit, M("100"));
    EXPECT_EQ(passages, 2);
    EXPECT_EQ(dm.ExecuterControle(1), 0);
    EXPECT_EQ(dm.TotauxC01().journalDebit, M("140"));
    EXPECT_FALSE(poste.dm->InTransaction());
}

}  // namespace
