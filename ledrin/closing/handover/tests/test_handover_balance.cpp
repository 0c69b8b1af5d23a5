// The handover-day balances against the real server, printed to PDF and read back with pdftotext:
// opening-balance entries apart except on an opening-balance account, the class totals and the
// piece number of each kind; the flag set only by a print to the end, put back by a session
// validation, after which the minutes list the balance again.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "ledrin/closing/handover/handover_balance.h"
#include "ledrin/closing/handover/handover_minutes.h"
#include "ledrin/closing/handover/tests/support_handover.h"
#include "ledrin/ledger/accounting_entries.h"
#include "ledrin/ledger/session_validation.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"

using namespace handover_test;
using namespace qor::ledrin::handover;
using qor::Currency;

namespace {

// For valid literals only: the result of parse is dereferenced without a test.
Currency C(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }

// Flattens the whole document to one line, form feeds included, so page limits are lost. The test
// that needs them runs pdftotext itself.
QString TextePdf(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// The entries of SetUp are the source of the amounts expected by the tests that read the ledger;
// changing one means working out the rows and totals again.
class Balance : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        // BLOUV is what makes 4671 an opening-balance account here: its BE entry is then counted
        // with the ordinary operations instead of in the opening columns.
        Sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (990005, 'BLOUV')");
        // Only BALANCE_GENERALE starts at N. The other documents count as printed, so the general
        // balance is the one the tests have to move.
        Sql("INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF, DATE_REMISE_SERVICE, BALANCE_GENERALE, "
            "BALANCE_INACTIVE, INVENTAIRE, PV_CAISSE, CONCORDANCE, PV_REMISE) VALUES (1, '0750002B', 'C', "
            "'2018-06-20 09:00:00', 'N', 'O', 'O', 'O', 'O', 'O')");
        Sql("UPDATE AGENCES SET NO_AFCM = 'A-1' WHERE AGENCE_ID = '0750001A'");
        Ecriture(kCollege, 1, 4, "100", "BE");  // cash / suppliers, opening balance
        Ecriture(kCollege, 1, 5, "20", "BE");   // cash / 4671, an opening-balance account
        Ecriture(kCollege, 1, 2, "30");         // cash / Treasury
        // The only entry of inactive values. It feeds kind 0 and must not show in the rows or
        // totals of kind 1.
        Ecriture(kCollege, 3, 8, "7.5", "CF", QLatin1Char('I'));
        entete.etablissementId = QString::fromLatin1(kCollege);
        entete.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
        entete.exercice = 2018;
        entete.dateTravail = QDate(2018, 6, 15);
        entete.masqueMontant = QStringLiteral("0,.00");
    }
    void TearDown() override {
        auto c = qor::testing::TestDatabase::Instance().ConnectApp();
        qor::testing::ExpectBooksBalanced(*c);
    }
    // The application object is created when the callback is made, before anything is rendered, so
    // a test that never asks for a preview does without it.
    qor::ledrin::ledger::TApercu Apercu(bool imprimer) {
        static int argc = 1;
        static char nom[] = "test";
        static char* argv[] = {nom, nullptr};
        static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
        (void)app;
        return [this, imprimer](qor::report::Report& r) {
            const auto doc = r.render();
            pdf = qor::report::runHeadless(r, *doc, {dossier.path(), imprimer});
        };
    }
    QTemporaryDir dossier;
    QString pdf;
    qor::TEntetePage entete;
    Poste poste;
};

// Cash has 100 + 20 = 120 in opening debit and 30 in operations. The 20 credited to 4671 was
// entered as BE too, yet it is expected under operations, while the 100 of 4011 stays under
// opening credit.
TEST_F(Balance, RowsOfTheGeneralValues) {
    TdmPassationBalance dm(*poste.dm, College());
    QStringList l;
    for (const auto& x : dm.Lignes(1))
        l << x.compte + QLatin1Char(':') + x.debitBE.toString(2) + QLatin1Char('/') + x.creditBE.toString(2) +
                 QLatin1Char('/') + x.debitOP.toString(2) + QLatin1Char('/') + x.creditOP.toString(2);
    EXPECT_EQ(l.join(QLatin1Char(' ')).toStdString(),
              "4011:0.00/100.00/0.00/0.00 4671:0.00/0.00/0.00/20.00 5151:0.00/0.00/0.00/30.00 "
              "5311:120.00/0.00/30.00/0.00");
    // Kind 0 holds the two accounts of the 7.5 entry.
    ASSERT_EQ(dm.Lignes(0).size(), 2u);
}

TEST_F(Balance, PrintedToPdf) {
    TdmPassationBalance dm(*poste.dm, College());
    bool imprime = false;
    ASSERT_TRUE(dm.imprimerValeurs(1, entete, Apercu(true), &imprime));
    ASSERT_TRUE(imprime);
    const QString t = TextePdf(pdf);
    EXPECT_TRUE(t.contains(QStringLiteral("BALANCE DES COMPTES DU GRAND-LIVRE ETABLIE LE JOUR DE LA MUTATION"))) << t.toStdString();
    // The space after 23 matters: without it the text would also match 23BIS, the number of the
    // inactive balance.
    EXPECT_TRUE(t.contains(QStringLiteral("Pièce n° : 23 "))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Total cl 4"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Total cl 5"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Bilan Entrée"))) << t.toStdString();
    // The eight amounts are debit and credit for opening, operations, totals and balance. For 4671
    // the 20 credit appears in the last three pairs and not in the opening one.
    EXPECT_TRUE(t.contains(QStringLiteral("4671 0.00 0.00 0.00 20.00 0.00 20.00 0.00 20.00"))) << t.toStdString();
    // Opening gives 120 against 100, because the 20 of 4671 has moved to operations, where 20 + 30
    // = 50 stands against 30. The totals meet again at 150 on each side.
    EXPECT_TRUE(t.contains(QStringLiteral("Total: 120.00 100.00 30.00 50.00 150.00 150.00 150.00 150.00"))) << t.toStdString();
    EXPECT_EQ(Texte("SELECT BALANCE_GENERALE FROM PASSATIONS"), "O");
    // This print replaces the path held in pdf, so the text of the general balance had to be
    // extracted before it.
    ASSERT_TRUE(dm.imprimerValeurs(0, entete, Apercu(true)));
    EXPECT_TRUE(TextePdf(pdf).contains(QStringLiteral("Pièce n° : 23BIS")));
    EXPECT_TRUE(TextePdf(pdf).contains(QStringLiteral("VALEURS INACTIVES ETABLIE LE JOUR")));
}

// A class longer than a page says "Classe :" and its class at the top of each of its pages.
TEST_F(Balance, AClassOverSeveralPagesNamesItselfOnEach) {
    // The rows are built by hand, without the ledger: accounts 4100 to 4179 with 1 in debit each,
    // then 5151 with 80 in credit, which balances them. Eighty rows are enough to carry class 4
    // past one page.
    std::vector<LigneBalancePassation> lignes;
    for (int i = 0; i < 80; ++i) {
        LigneBalancePassation l;
        l.classe = QStringLiteral("4");
        l.compte = QStringLiteral("4%1").arg(100 + i);
        l.debitOP = C("1");
        lignes.push_back(l);
    }
    LigneBalancePassation cinq;
    cinq.classe = QStringLiteral("5");
    cinq.compte = QStringLiteral("5151");
    cinq.creditOP = C("80");
    lignes.push_back(cinq);
    auto etat = CreerEtatBalancePassation(lignes, 1, entete);
    Apercu(true)(*etat);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    // pdftotext ends each page with a form feed, so the split leaves an empty last piece, which
    // SkipEmptyParts drops. Otherwise pages.back() would not be the page of class 5.
    const QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3) << "class 4 over two pages at least, then class 5";
    // Stops before the last page. Every page up to there must name class 4 and not class 5, which
    // also proves that class 5 starts on a new page.
    for (int i = 0; i + 1 < pages.size(); ++i) {
        const QString page = pages[i].simplified();
        EXPECT_TRUE(page.contains(QStringLiteral("Classe : 4"))) << i << page.toStdString();
        EXPECT_FALSE(page.contains(QStringLiteral("Classe : 5"))) << i;
    }
    EXPECT_TRUE(pages.back().simplified().contains(QStringLiteral("Classe : 5")));
}

TEST_F(Balance, APreviewClosedUnprintedLeavesTheFlagThenASessionPutsItBack) {
    TdmPassationBalance dm(*poste.dm, College());
    // Set to true beforehand, so the false below shows that the call reports the unprinted
    // preview.
    bool imprime = true;
    ASSERT_TRUE(dm.imprimerValeurs(1, entete, Apercu(false), &imprime));
    EXPECT_FALSE(imprime);
    EXPECT_EQ(Texte("SELECT BALANCE_GENERALE FROM PASSATIONS"), "N");
    ASSERT_TRUE(dm.imprimerValeurs(1, entete, Apercu(true)));
    EXPECT_EQ(Texte("SELECT BALANCE_GENERALE FROM PASSATIONS"), "O");
    // A session validated after the print: the balance is to print again, and the minutes say so.
    {
        qor::ledrin::ledger::TdmEcritures e(*poste.dm, College());
        // The entry and its two lines of 10 go in as one transaction, committed before the
        // validation starts, since both work through poste.dm.
        poste.dm->StartTrans(true);
        const std::int64_t id = e.CreerEcriture(QLatin1Char('G'), QLatin1Char('N'), QStringLiteral("OC"), 1);
        e.CreerLigne(id, Compte(kCollege, 1), false, C("10"), QStringLiteral("REF"), 1);
        e.CreerLigne(id, Compte(kCollege, 2), true, C("10"), QStringLiteral("REF"), 2);
        poste.dm->CommitTrans();
        qor::ledrin::ledger::TdmAssistValidSession v(*poste.dm, College());
        ASSERT_TRUE(v.Executer(QLatin1Char('G'), QDate(2018, 6, 15), true).succes);
    }
    // Reads two flags at once. BALANCE_GENERALE had just been set to O by the print and PV_REMISE
    // was inserted as O; both must now be N.
    EXPECT_EQ(Texte("SELECT CONCAT(BALANCE_GENERALE, PV_REMISE) FROM PASSATIONS"), "NN");
    QStringList avertissements;
    DialoguePV d;
    // Collects the warnings in a list in place of a dialog, so the refusal can be read without a
    // user.
    d.avertir = [&](const QString& t) { avertissements << t; };
    TdmPVRemiseService pv(*poste.dm, College(), d);
    EXPECT_FALSE(pv.ControlerAvantImpression());
    // Each document still to print is expected on its own line of the warning, opened by a
    // carriage return and a dash.
    EXPECT_TRUE(avertissements.join(QString()).contains(QStringLiteral("\r   - Balance des comptes de valeurs générales")));
}

TEST_F(Balance, NoAccountOfTheKind) {
    // Takes out both sides of the 7.5 entry, so the books still balance in TearDown.
    Sql("DELETE FROM LIGNES_ECRITURES WHERE ECRITURE_VALEURS = 'I'");
    TdmPassationBalance dm(*poste.dm, College());
    // With no row of the kind the call returns false before the preview callback runs, which is
    // why pdf stays empty.
    EXPECT_FALSE(dm.imprimerValeurs(0, entete, Apercu(true)));
    EXPECT_TRUE(pdf.isEmpty());
}

}  // namespace
