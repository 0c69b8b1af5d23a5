// The histories' feuillets read back from their PDF: a rejected mandate, two liquidations of one
// mandate, a certificate's two sides, each service's pages and its recapitulation; a reversement
// rejected with its order. Ends with the books check.
#include <gtest/gtest.h>

#include "pilvo/corrections/histories/feuillet_report.h"
#include "pilvo/corrections/histories/histories.h"
#include "pilvo/corrections/histories/tests/histories_fixture.h"
#include "pilvo/corrections/testing/print_test.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::histories;
using namespace qor::pilvo::histories_test;
using namespace qor::pilvo::corrections_test;

namespace {

// Each test gets its own seeded documents from SetUp, prints a history through Imprimer, and
// checks the text of each page read back from the PDF. The expected page counts and amounts all
// derive from the rows inserted here and in CreerHistoriques, so a change to either shifts the
// expectations below.
class Feuillets : public TestImpression {
  protected:
    static void SetUpTestSuite() { qor::pilvo::pilvo_test::DemarrerApplicationGui("test_feuillets"); }
    void SetUp() override {
        CreerHistoriques();
        // The second liquidation adds 25.00 and 2 pieces to mandate 1, and every stored total that
        // includes it must move by the same amounts: the mandate goes from 150 to 175 and from 3
        // to 5 pieces, slip 502 from 220 to 245. Order matters further down: a reimputation names
        // the line it takes from, and the receiving line then names that reimputation, so 7021
        // leads to 9100 and 9100 to 9101.
        for (const char* s : {
                 // A second liquidation of mandate 1, the mandating's counters moved with it.
                 "INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, ORIGINE, DATE_SAISIE, "
                 "NB_PIECES, NB_PIECES_MODIFIE, MANDAT_ID, REFERENCE) VALUES (703, '0750001A', 4, 1, 'I', '2024-02-21', 2, 2, 600, 'FACT 9')",
                 "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT, MANDAT_ID) "
                 "VALUES (7031, 703, 1, 25, 600)",
                 "INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE) VALUES (703, 703, 'N')",
                 "UPDATE MANDATS SET MONTANT = 175, NB_PIECES = 5 WHERE MANDAT_ID = 600",
                 "UPDATE BORDEREAUX SET TOTAL_ANTERIEURS = 175, TOTAL_NB_PIECES_ANTERIEURS = 5 WHERE BORDEREAU_ID = 501",
                 "UPDATE BORDEREAUX SET TOTAL_ANTERIEURS = 245, TOTAL_NB_PIECES_ANTERIEURS = 5 WHERE BORDEREAU_ID = 502",
                 "UPDATE IMPUTATIONS SET CHARGES_BRUTES = CHARGES_BRUTES + 25 WHERE IMPUTATION_ID = 1",
                 "UPDATE FOURNISSEUR_TRAVAILLE_AVEC SET LIQUIDE_EXERCICE = LIQUIDE_EXERCICE + 25 WHERE FOURNISSEUR_ID = 1",
                 // Mandate 2 rejected.
                 "INSERT INTO REJETS (REJET_ID, MOTIF) VALUES (78, 'Pièce manquante')",
                 "UPDATE LIQUIDATIONS SET REJET_ID = 78 WHERE LIQUIDATION_ID = 701",
                 // Two certificates: 15.25 of mandate 3 onto AP 6064, 5.00 of mandate 1 onto VS.
                 "INSERT INTO CERTIFICATS_REIMPUTATION (CERTIFICAT_REIMPUTATION_ID, ETABLISSEMENT_ID, NUMERO, DATE_EDITION) VALUES "
                 "(9001, '0750001A', 1, '2024-03-10'), (9002, '0750001A', 2, '2024-03-11')",
                 "INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, BUDGETAIRE, LIQUIDATION_IMPUTATION_ID) VALUES "
                 "(9100, 1, 'N', 7021), (9200, 1, 'N', 7002)",
                 "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT, MANDAT_ID, "
                 "REIMPUTATION_ID) VALUES (9101, 702, 5, 15.25, 602, 9100), (9201, 700, 4, 5, 600, 9200)",
                 "UPDATE REIMPUTATIONS SET CERTIFICAT_REIMPUTATION_ID = 9001 WHERE REIMPUTATION_ID = 9100",
                 "UPDATE REIMPUTATIONS SET CERTIFICAT_REIMPUTATION_ID = 9002 WHERE REIMPUTATION_ID = 9200",
             })
            Sql(s);
        Demarrer();
    }
    // Takes the same path for all the histories: Edition queries the rows, LignesFeuillet turns
    // them into report lines, CreerFeuillet lays them out under the establishment's heading, and
    // Pages gives one string a page. The default selection 0 prints all services; selection 1
    // needs a service code.
    QStringList Imprimer(TdmHistorique& h, int selection = 0, const QString& code = QString()) {
        auto r = CreerFeuillet(h.Membre(), LignesFeuillet(h.Edition(selection, code)), TEntetePage::Lire(Base(), QStringLiteral("0750001A")), 2);
        return Pages(*r, QStringLiteral("feuillet.pdf"));
    }
};

TEST_F(Feuillets, MandatesPerAccountWithRejectionCertificatesAndEachServicesRecapitulation) {
    TdmHistoMandats h(*state->dm, state->Context());
    const QStringList pages = Imprimer(h);
    // An assertion rather than an expectation, because the references below index pages 0 to 4 and
    // would run past the end of a shorter list. The five pages are two accounts and a
    // recapitulation for AP, then one account and a recapitulation for VS.
    ASSERT_EQ(pages.size(), 5) << pages.join(QStringLiteral("\n=====\n")).toStdString();
    const QString &ap6064 = pages[0], &ap6068 = pages[1], &apRecap = pages[2], &vs6068 = pages[3], &vsRecap = pages[4];
    const std::string tout = pages.join(QStringLiteral("\n=====\n")).toStdString();
    EXPECT_TRUE(ap6064.contains(QStringLiteral("FEUILLET BUDGETAIRE DES MANDATS ADMIS"))) << tout;
    EXPECT_TRUE(ap6064.contains(QStringLiteral("COMPTE : 6064"))) << tout;
    EXPECT_TRUE(ap6064.contains(QStringLiteral("PAGE : 1"))) << tout;
    EXPECT_TRUE(ap6064.contains(QStringLiteral("CERT. REIMPUTATION N°1"))) << tout;
    EXPECT_TRUE(ap6064.contains(QStringLiteral("15.25"))) << tout;
    EXPECT_TRUE(ap6068.contains(QStringLiteral("PAGE : 2"))) << tout;
    // The rejected mandate: its amount, then "REJET" and minus it; out of the total.
    EXPECT_TRUE(ap6068.contains(QStringLiteral("REJET"))) << tout;
    EXPECT_TRUE(ap6068.contains(QStringLiteral("-30.00"))) << tout;
    // The issuing side of each certificate is printed as a negative amount on the account it
    // leaves: 15.25 goes to AP 6064 and 5.00 to VS, where the same amounts appear as positive.
    EXPECT_TRUE(ap6068.contains(QStringLiteral("-15.25"))) << tout;
    EXPECT_TRUE(ap6068.contains(QStringLiteral("-5.00"))) << tout;
    // 150 + 25 + 40 - 15.25 - 5: three mandates (mandate 1 counted once for its two liquidations).
    EXPECT_TRUE(ap6068.contains(QStringLiteral("194.75"))) << tout;
    EXPECT_TRUE(ap6068.contains(QStringLiteral("TOTAUX DU COMPTE"))) << tout;
    // The text after the label is cut out and its runs of spaces collapsed, since the spacing of
    // text read from a PDF follows the layout. The count of 3 includes rejected mandate 2,
    // although its 30.00 is out of the total. With the label absent, indexOf gives -1 and the
    // startsWith check fails.
    const QString nombre = ap6068.mid(ap6068.indexOf(QStringLiteral("NOMBRE MANDATS :")), 40).simplified();
    EXPECT_TRUE(nombre.startsWith(QStringLiteral("NOMBRE MANDATS : 3"))) << nombre.toStdString();
    const QString cert = ap6064.mid(ap6064.indexOf(QStringLiteral("NOMBRE CERT. :")), 30).simplified();
    EXPECT_TRUE(cert.startsWith(QStringLiteral("NOMBRE CERT. : 1"))) << cert.toStdString();
    EXPECT_TRUE(apRecap.contains(QStringLiteral("FEUILLET BUDGETAIRE DES COMPTES DU SERVICE AP"))) << tout;
    EXPECT_TRUE(apRecap.contains(QStringLiteral("(MANDATS ADMIS)"))) << tout;
    EXPECT_TRUE(apRecap.contains(QStringLiteral("TOTAL DU SERVICE AP"))) << tout;
    // The service total adds its two accounts: 194.75 on 6068 plus the 15.25 received on 6064. The
    // certificate between them therefore cancels out, and only the 5.00 that went to VS lowers the
    // service.
    EXPECT_TRUE(apRecap.contains(QStringLiteral("210.00"))) << tout;
    EXPECT_TRUE(apRecap.contains(QStringLiteral("PAGE : 3"))) << tout;
    // Page numbers restart with each service, so the fourth page of the document is page 1 of VS.
    EXPECT_TRUE(vs6068.contains(QStringLiteral("PAGE : 1"))) << tout;
    EXPECT_TRUE(vs6068.contains(QStringLiteral("5.00"))) << tout;
    EXPECT_TRUE(vsRecap.contains(QStringLiteral("TOTAL DU SERVICE VS"))) << tout;
    EXPECT_TRUE(vsRecap.contains(QStringLiteral("PAGE : 2"))) << tout;
    // One service chosen: its pages only.
    EXPECT_EQ(Imprimer(h, 1, QStringLiteral("VS")).size(), 2);
}

TEST_F(Feuillets, AReversementRejectedWithItsOrderPrintsRejetAndItsAmount) {
    // The rejection is set on the order alone, with the motive 78 inserted by SetUp; reversements
    // 730 and 731 stay untouched, so REJET can only reach their lines through the order.
    Sql("UPDATE ORDRES_REVERSEMENT SET REJET_ID = 78 WHERE ORDRE_REVERSEMENT_ID = 620");
    TdmHistoReversements h(*state->dm, state->Context());
    const QStringList pages = Imprimer(h);
    const std::string tout = pages.join(QStringLiteral("\n=====\n")).toStdString();
    ASSERT_EQ(pages.size(), 2) << tout;
    EXPECT_TRUE(pages[0].contains(QStringLiteral("FEUILLET BUDGETAIRE DES ORDRES DE REVERSEMENTS"))) << tout;
    EXPECT_TRUE(pages[0].contains(QStringLiteral("REJET"))) << tout;
    // This is the reference of reversement 731, the second of order 620, which shows that the
    // feuillet prints the reversements themselves and not one line for the order.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("AVOIR 2"))) << tout;
    EXPECT_TRUE(pages[1].contains(QStringLiteral("(ORDRES DE REVERSEMENTS)"))) << tout;
}

TEST_F(Feuillets, RevenueOrdersWithACertificatesTwoSides) {
    // 30.00 of the external invoice's line certified onto the revenue line of the PEDA domain.
    Sql("INSERT INTO CERTIFICATS_REIMPUTATION (CERTIFICAT_REIMPUTATION_ID, ETABLISSEMENT_ID, NUMERO, DATE_EDITION) VALUES "
        "(9003, '0750001A', 3, '2024-03-12')");
    // For a revenue the reimputation names its source in RECETTE_IMPUTATION_ID, where the
    // mandates' certificates use LIQUIDATION_IMPUTATION_ID.
    Sql("INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, BUDGETAIRE, RECETTE_IMPUTATION_ID) VALUES (9500, 1, 'N', 8002)");
    Sql("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, FACTURE_EXT_ID, IMPUTATION_ID, MONTANT, REIMPUTATION_ID) "
        "VALUES (9501, 720, 12, 30, 9500)");
    Sql("UPDATE REIMPUTATIONS SET CERTIFICAT_REIMPUTATION_ID = 9003 WHERE REIMPUTATION_ID = 9500");
    TdmHistoRecettes h(*state->dm, state->Context());
    const QStringList pages = Imprimer(h);
    const std::string tout = pages.join(QStringLiteral("\n=====\n")).toStdString();
    // Both sides of the certificate fall on one account of one service, which leaves a single
    // account page and its recapitulation. The 30.00 taken and the 30.00 received cancel within
    // that page.
    ASSERT_EQ(pages.size(), 2) << tout;
    const QString& p = pages[0];
    EXPECT_TRUE(p.contains(QStringLiteral("FEUILLET BUDGETAIRE DES ORDRES DE RECETTES"))) << tout;
    EXPECT_TRUE(p.contains(QStringLiteral("-30.00"))) << tout;
    EXPECT_TRUE(p.contains(QStringLiteral("CERT. REIMPUTATION N°3"))) << tout;
    // The entered revenue and the invoice: one order counted twice (one per source), the certificate once.
    EXPECT_TRUE(p.contains(QStringLiteral("200.00"))) << tout;
    // The certificate gives two lines on this page, one for each side, yet must add only 1 to the
    // count.
    const QString cert = p.mid(p.indexOf(QStringLiteral("NOMBRE CERT. :")), 30).simplified();
    EXPECT_TRUE(cert.startsWith(QStringLiteral("NOMBRE CERT. : 1"))) << cert.toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("TOTAL DU SERVICE AP"))) << tout;
    // Runs last so that it covers the rows written by hand in SetUp and in this test; a seeded
    // amount whose stored totals were not moved with it can make it fail.
    qor::testing::ExpectBooksBalanced(Base());
}

}  // namespace
