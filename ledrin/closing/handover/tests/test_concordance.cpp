// The concordance statement against the real server: a main account of 500,00 debit against its
// annex's treasury account of 500,00 credit agrees and prints (read back with pdftotext), a
// disagreeing pair refuses the print, an establishment without annex prints "ETAT NEANT"; the flag
// only when printing completed.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "ledrin/closing/handover/concordance.h"
#include "ledrin/closing/handover/tests/support_handover.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"

using namespace handover_test;
using namespace qor::ledrin::handover;
using qor::Currency;

namespace {

// Runs pdftotext with "-" as its output, so the text comes back on standard output and no file is
// written. The simplified() call reduces the column padding of -layout to single spaces, which
// lets a test match a whole table row as one string. If the tool is absent or outlasts the 30
// seconds, the text is empty or partial and the contains() checks fail.
QString TextePdf(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Each test starts from one handover whose CONCORDANCE flag is N and from no annex link; a test
// that needs the annex calls Lien() itself.
class Concordance : public ::testing::Test {
  protected:
    void SetUp() override {
        static int argc = 1;
        static char nom[] = "test";
        static char* argv[] = {nom, nullptr};
        // Qt allows one application object per process and keeps references to argc and argv,
        // hence the statics and the test on instance().
        static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
        (void)app;
        PreparerBase();
        // Also done in TearDown. Repeating it here keeps a link left by an interrupted run from
        // giving NoAnnexPrintsEtatNeant an annex.
        Sql("DELETE FROM SACD_SANS_PJ WHERE SACD_ID = '0750003S'");
        Sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (990002, 'TRSRV')");
        // The flag starts at N, so an O read later can only come from the print under test.
        Sql("INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF, CONCORDANCE) VALUES (1, '0750001A', 'C', 'N')");
        entete.etablissementId = QString::fromLatin1(kAgence);
        entete.exercice = 2018;
        entete.dateTravail = QDate(2018, 6, 15);
        entete.masqueMontant = QStringLiteral("0,.00");
    }
    void TearDown() override {
        Sql("DELETE FROM SACD_SANS_PJ WHERE SACD_ID = '0750003S'");
        auto c = qor::testing::TestDatabase::Instance().ConnectApp();
        qor::testing::ExpectBooksBalanced(*c);
    }
    static void Lien() {
        Sql(QStringLiteral("INSERT INTO SACD_SANS_PJ (SACD_ID, ETABLISSEMENT_ID, COMPTE_CG_ID) VALUES ('0750003S', "
                           "'0750001A', %1)")
                .arg(Compte(kAgence, 5)));
    }
    // Stands in for the preview window: true prints to the end, false closes without printing. The
    // callback writes to the fixture's pdf, so an empty pdf afterwards means that no report
    // reached it.
    qor::ledrin::ledger::TApercu Apercu(bool imprimer) {
        return [this, imprimer](qor::report::Report& r) {
            const auto doc = r.render();
            pdf = qor::report::runHeadless(r, *doc, {dossier.path(), imprimer});
        };
    }
    // The directory is deleted with the fixture, so a PDF has to be read back inside the test.
    QTemporaryDir dossier;
    QString pdf;
    qor::TEntetePage entete;
    Poste poste;
};

// Ecriture takes the account to debit, then the one to credit. The agency's 4671 therefore stands
// at +500 and the annex's 5151 at -500, opposite amounts that agree.
TEST_F(Concordance, MirrorBalancesAgreeAndPrint) {
    Lien();
    Ecriture(kAgence, 5, 2, "500");   // the annex's account in the main budget: 500,00 debit
    Ecriture(kAnnexe, 1, 2, "500");   // the annex's treasury account: 500,00 credit
    TdmConcordance dm(*poste.dm, Agence());
    bool tous = false;
    const auto l = dm.ChargerConcordance(&tous);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_TRUE(tous);
    EXPECT_EQ(l[0].compteSupport, "4671");
    EXPECT_EQ(l[0].compteEtJum, "5151");
    EXPECT_EQ(l[0].soldeSupport, Currency::fromUnits(500));
    EXPECT_EQ(l[0].soldeEtJum, Currency::fromUnits(-500));
    // Starts at true so that the false expected below must have been written by the call.
    bool imprime = true;
    // The return value says that the statement was produced, and imprime that it was printed. A
    // preview closed unprinted gives true and false, and leaves the flag at N.
    ASSERT_TRUE(dm.EditerConcordance(entete, Apercu(false), &imprime));
    EXPECT_FALSE(imprime);
    EXPECT_EQ(Texte("SELECT CONCORDANCE FROM PASSATIONS"), "N");
    ASSERT_TRUE(dm.EditerConcordance(entete, Apercu(true), &imprime));
    EXPECT_TRUE(imprime);
    const QString t = TextePdf(pdf);
    EXPECT_TRUE(t.contains(QStringLiteral("ETAT DE CONCORDANCE DES COMPTES DES BUDGETS ANNEXES / BUDGET PRINCIPAL")));
    // Both amounts print without a sign, although soldeEtJum is -500.
    EXPECT_TRUE(t.contains(QStringLiteral("5151 SRH VOLTAIRE 500.00 4671 Compte 4671 500.00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Certifié exact")));
    EXPECT_EQ(Texte("SELECT CONCORDANCE FROM PASSATIONS"), "O");
}

// An annex's group of accounts is printed on one page, not split at a page break.
TEST_F(Concordance, AnAnnexsAccountsAreKeptTogether) {
    Lien();
    Ecriture(kAgence, 5, 2, "500");
    Ecriture(kAnnexe, 1, 2, "500");
    TdmConcordance dm(*poste.dm, Agence());
    bool ensemble = false;
    // The report is inspected without being rendered. A failed ASSERT leaves only the lambda, but
    // ensemble then stays false and the check after the call fails too.
    ASSERT_TRUE(dm.EditerConcordance(entete, [&ensemble](qor::report::Report& r) {
        ASSERT_EQ(r.groups().size(), 1u);
        ensemble = r.groups().front()->keepTogether();
    }));
    EXPECT_TRUE(ensemble);
}

TEST_F(Concordance, ADisagreeingPairRefusesThePrint) {
    Lien();
    Ecriture(kAgence, 5, 2, "500");
    // With the accounts swapped, 5151 stands at +500 like 4671, so the two are no longer opposite.
    Ecriture(kAnnexe, 2, 1, "500");  // 500,00 debit on both sides
    TdmConcordance dm(*poste.dm, Agence());
    bool tous = true;
    dm.ChargerConcordance(&tous);
    EXPECT_FALSE(tous);
    EXPECT_FALSE(dm.EditerConcordance(entete, Apercu(true)));
    EXPECT_TRUE(pdf.isEmpty());
    EXPECT_EQ(Texte("SELECT CONCORDANCE FROM PASSATIONS"), "N");
}

// Lien() is not called, so there are no rows. The statement is still printed and still sets the
// flag to O.
TEST_F(Concordance, NoAnnexPrintsEtatNeant) {
    TdmConcordance dm(*poste.dm, Agence());
    EXPECT_TRUE(dm.ChargerConcordance().empty());
    ASSERT_TRUE(dm.EditerConcordance(entete, Apercu(true)));
    EXPECT_TRUE(TextePdf(pdf).contains(QStringLiteral("ETAT NEANT")));
    EXPECT_EQ(Texte("SELECT CONCORDANCE FROM PASSATIONS"), "O");
}

}  // namespace
