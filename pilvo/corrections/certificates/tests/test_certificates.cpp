// Re-imputation certificates: the waiting list, the numbers drawn from the highest one, the print
// that keeps them only once completed, the reprint that writes nothing, a certificate's reference to
// an earlier one, a revenue certificate's debtor, and two editions at once. Each scenario ends with
// the books check.
#include <gtest/gtest.h>

#include <thread>

#include "pilvo/corrections/certificates/certificate_report.h"
#include "pilvo/corrections/certificates/certificates.h"
#include "pilvo/corrections/reimputations/tests/reimputation_fixture.h"
#include "pilvo/corrections/testing/print_test.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::certificates;
using namespace qor::pilvo::corrections_test;

namespace {

// Each test gets freshly created documents, two seeded certificates and a TdmCertificats for
// establishment 0750001A. The function returned by Imprimante() stands in for the user's preview
// and printer. It leaves what it rendered in pages, paysage and nomDocument, where each new print
// overwrites the previous one.
class Certificates : public TestImpression {
  protected:
    // Qt needs a GUI application before text can be laid out on pages; one start serves the whole
    // suite.
    static void SetUpTestSuite() { qor::pilvo::pilvo_test::DemarrerApplicationGui("test_certificates"); }
    void SetUp() override {
        CreerDocuments();
        // The signatories come from the establishment's row, so these names are set before any
        // print; the first test looks for M. PROVISEUR on each page.
        Sql("UPDATE ETABLISSEMENTS SET CHEF_ETABLISSEMENT = 'M. PROVISEUR', COMPTABLE = 'Mme AGENT' WHERE ETABLISSEMENT_ID = '0750001A'");
        // Number 7 makes 8 the next number here. Number 12 belongs to 0750002B and must not count:
        // were the highest number taken over both establishments, the next one would be 13.
        Sql("INSERT INTO CERTIFICATS_REIMPUTATION (CERTIFICAT_REIMPUTATION_ID, ETABLISSEMENT_ID, NUMERO, DATE_EDITION) VALUES "
            "(9007, '0750001A', 7, '2024-02-01'), (9008, '0750002B', 12, '2024-02-01')");
        Demarrer();
        // Built last, because it takes the data module and the session context from state.
        dm = std::make_unique<TdmCertificats>(*state->dm, state->Context());
    }
    // The qualified name is required: inside the class, the plain name finds this method and hides
    // the namespace function. The returned id lets a test find the receiving line later.
    std::int64_t Reimputer(std::int64_t ligne, int imputation, const char* montant) {
        return corrections_test::Reimputer(*state->dm, state->Context(), ligne, imputation, montant);
    }
    // Makes four re-imputations of which three wait for a certificate. The order of creation
    // matters to the tests, which expect the 15.25 one on the first page, under number 8.
    void TroisEnAttente() {
        Reimputer(7021, 4, "15.25");  // onto VS
        Reimputer(7011, 5, "10");     // onto 6064
        Reimputer(7002, 5, "20");
        Reimputer(7001, 2, "30");  // same service and account: budgetary, never certified
    }
    // The print: rendered to a PDF and read back, page by page; `imprime` the print's answer.
    std::function<bool(db::Dataset&)> Imprimante(bool imprime = true) {
        // Runs while the edition's transaction is still open and renders the rows before
        // answering. With imprime false the pages therefore exist as well, as after a preview the
        // user looked at and closed.
        return [this, imprime](db::Dataset& lignes) {
            // The heading and the signatories are read at print time, through the fixture's own
            // module, even when another TdmCertificats runs the print.
            auto r = CreerCertificats(lignes, TEntetePage::Lire(Base(), QStringLiteral("0750001A")), dm->LireSignataires(), 2);
            pages = Pages(*r, QStringLiteral("cert.pdf"));
            paysage = r->pageSetup().orientation == report::Orientation::Landscape;
            nomDocument = r->documentName();
            return imprime;
        };
    }
    // Keeps the order of the list, so a comparison with {10, 9, 8} checks the latest-first sort as
    // well as the numbers.
    std::vector<int> Numeros(const std::vector<TLigneCertificat>& l) {
        std::vector<int> n;
        for (const auto& c : l) n.push_back(c.numero);
        return n;
    }
    QStringList pages;
    bool paysage = false;
    QString nomDocument;
    // As a member of the derived class it is destroyed before the inherited state, whose data
    // module it holds by reference.
    std::unique_ptr<TdmCertificats> dm;
};

TEST_F(Certificates, ThreeWaitingAfterSevenAreNumberedEightToTenEachOnItsOwnPages) {
    TroisEnAttente();
    ASSERT_EQ(dm->VoirListeReimputationsEnAttente().size(), 3u);
    // Asking for the number reserves nothing: it is 7 + 1 = 8 here, and the edition that follows
    // still starts at 8.
    EXPECT_EQ(dm->GetNouveauNumero(), 8);
    const TResultatEdition r = dm->Editer(Imprimante());
    ASSERT_EQ(r.issue, IssueEdition::Editee) << r.message.toStdString();
    EXPECT_EQ(r.ids.size(), 3u);
    EXPECT_TRUE(dm->VoirListeReimputationsEnAttente().empty());
    // The seeded number 7 counts for the numbering but is not expected in this list; no
    // re-imputation is attached to it.
    EXPECT_EQ(Numeros(dm->VoirListeCertificats()), (std::vector<int>{10, 9, 8}));
    // Filtering on the working date leaves out the seeded certificate, dated 2024-02-01, so the
    // three new ones remain.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM CERTIFICATS_REIMPUTATION WHERE ETABLISSEMENT_ID = '0750001A' AND DATE_EDITION = '2024-03-15'"), 3);
    ASSERT_EQ(pages.size(), 3);
    // Landscape A4, under the print job's name.
    EXPECT_TRUE(paysage);
    EXPECT_EQ(nomDocument, QStringLiteral("Documents des reimputations"));
    // Page k belongs to number 8 + k. "PAGE : 1" is expected on all three because page numbering
    // restarts with each certificate. The trace adds the page's text to a failure message.
    for (int k = 0; k < 3; ++k) {
        const QString& p = pages[k];
        SCOPED_TRACE(p.toStdString());
        EXPECT_TRUE(p.contains(QStringLiteral("PAGE : 1")));
        EXPECT_TRUE(p.contains(QStringLiteral("CERTIFICAT DE REIMPUTATION DE DEPENSES")));
        EXPECT_TRUE(p.contains(QStringLiteral("N° : %1").arg(8 + k)));
        EXPECT_TRUE(p.contains(QStringLiteral("REFERENCE CREANCIER")));
        EXPECT_TRUE(p.contains(QStringLiteral("L'ORDONNATEUR,")));
        EXPECT_TRUE(p.contains(QStringLiteral("M. PROVISEUR")));
        EXPECT_TRUE(p.contains(QStringLiteral("15/03/2024")));
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("15.25")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("LEROY")));
    // Nothing is left to edit.
    EXPECT_EQ(dm->Editer(Imprimante()).issue, IssueEdition::Aucune);
    qor::testing::ExpectBooksBalanced(Base());
}

// The print callback renders everything, then answers false. The edition must undo both the
// certificates and the links from the re-imputations to them.
TEST_F(Certificates, APreviewClosedUnprintedKeepsNothingAndTheSameNumbersComeNextTime) {
    TroisEnAttente();
    const TResultatEdition r = dm->Editer(Imprimante(false));
    EXPECT_EQ(r.issue, IssueEdition::NonImprimee);
    // Three pages show that the certificates had been generated and handed to the print before the
    // rollback.
    EXPECT_EQ(pages.size(), 3);
    EXPECT_EQ(dm->VoirListeReimputationsEnAttente().size(), 3u);
    // The two left are the seeded ones, counted over both establishments.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM CERTIFICATS_REIMPUTATION"), 2);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REIMPUTATIONS WHERE CERTIFICAT_REIMPUTATION_ID IS NOT NULL"), 0);
    qor::testing::ExpectBooksBalanced(Base());
    // A second edition that completes draws 8 to 10 again. Had the abandoned one used up its
    // numbers, this one would start at 11.
    ASSERT_EQ(dm->Editer(Imprimante()).issue, IssueEdition::Editee);
    EXPECT_EQ(Numeros(dm->VoirListeCertificats()), (std::vector<int>{10, 9, 8}));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Certificates, AReprintKeepsNumbersAndDatesAndWritesNothing) {
    TroisEnAttente();
    ASSERT_EQ(dm->Editer(Imprimante()).issue, IssueEdition::Editee);
    // An empty selection is answered with its own message, so the user learns that nothing was
    // chosen.
    EXPECT_EQ(dm->Reediter({}, Imprimante()).message, textes::AucuneSelection());
    const auto edites = dm->VoirListeCertificats();
    // A later day: the reprint still shows the first date.
    qor::testing::ProgramState plusTard;
    SessionContext s = plusTard.Context();
    // A working date other than the edition's makes the two distinguishable: 15/03/2024 is the
    // certificate's own date, 02/04/2024 would be the session's.
    s.dateTravail = QDate(2024, 4, 2);
    TdmCertificats autre(*plusTard.dm, s);
    // The ids are passed as numbers 10 then 8, since the list is latest first. The pages must come
    // out as 8 then 10, which shows that the print sorts by number and not by the caller's order.
    const TResultatEdition r = autre.Reediter({edites[0].id, edites[2].id}, Imprimante());
    EXPECT_EQ(r.issue, IssueEdition::Editee);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("N° : 8")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("N° : 10")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("15/03/2024")));
    EXPECT_EQ(Numeros(dm->VoirListeCertificats()), (std::vector<int>{10, 9, 8}));
    // All three certificates keep their date, the two reprinted ones included.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM CERTIFICATS_REIMPUTATION WHERE DATE_EDITION = '2024-03-15'"), 3);
    qor::testing::ExpectBooksBalanced(Base());
}

// The creditor is the supplier followed by the liquidation's payee, the operation's reference the
// liquidation's; the local authority prints as its kind and name.
TEST_F(Certificates, AnExpenseCertificateNamesTheSupplierAndThePayeeAndTheAuthoritysKind) {
    // Deleted first so that the insert below cannot meet a row 9901 that is already there.
    Sql("DELETE FROM COLLECTIVITES WHERE COLLECTIVITE_ID = 9901");
    Sql("INSERT INTO COLLECTIVITES (COLLECTIVITE_ID, COLLECTIVITE, LIBELLE) VALUES (9901, 'Région', 'ILE-DE-FRANCE')");
    Sql("UPDATE ETABLISSEMENTS SET COLLECTIVITE_ID = 9901 WHERE ETABLISSEMENT_ID = '0750001A'");
    Sql("INSERT INTO TIERS (TIERS_ID, RAISON_SOCIALE) VALUES (9902, 'CABINET PAYEUR')");
    Sql("UPDATE LIQUIDATIONS SET TIERS_ID = 9902, REFERENCE = 'FAC-702' WHERE LIQUIDATION_ID = 702");
    Reimputer(7021, 4, "15.25");
    ASSERT_EQ(dm->Editer(Imprimante()).issue, IssueEdition::Editee);
    ASSERT_EQ(pages.size(), 1);
    // The page text has column gaps and line breaks; simplified() reduces each run of blanks to
    // one space, so a phrase spread over them can still be matched.
    const QString p = pages[0].simplified();
    for (const char* attendu : {"REFERENCE CREANCIER : LEROY CABINET PAYEUR", "FAC-702", "Région : ILE-DE-FRANCE"})
        EXPECT_TRUE(p.contains(QString::fromUtf8(attendu))) << attendu << "\n" << p.toStdString();
    // An establishment that names no support establishment prints none.
    EXPECT_FALSE(p.contains(QStringLiteral("Etablissement support")));
    // Detaches the establishment from row 9901, so that a later DELETE of that row does not find
    // it still referenced.
    Sql("UPDATE ETABLISSEMENTS SET COLLECTIVITE_ID = NULL WHERE ETABLISSEMENT_ID = '0750001A'");
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Certificates, ALineMadeByAnEarlierCertificateAndARevenueCertificateTellTheirReference) {
    // The order's reference is not the operation's: an external invoice has none.
    Sql("UPDATE ORDRES_RECETTES SET REFERENCE = 'ORD-610' WHERE ORDRE_RECETTES_ID = 610");
    // The id is kept because the next re-imputation starts from the line this one creates.
    const std::int64_t premier = Reimputer(7021, 4, "15.25");
    ASSERT_EQ(dm->Editer(Imprimante()).issue, IssueEdition::Editee);
    // Moves 5 of the 15.25 just received. Its source line was made by certificate 8, which is
    // therefore the reference it must show.
    Reimputer(LigneRecue(premier), 5, "5");
    // An external invoice's line re-imputed onto another line of its revenue service.
    Sql("INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, BUDGETAIRE, RECETTE_IMPUTATION_ID) VALUES (9500, 1, 'N', 8002)");
    // The receiving line points back to re-imputation 9500 and hangs on external invoice 720. Its
    // 30 is the amount the list shows at the end.
    Sql("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, FACTURE_EXT_ID, IMPUTATION_ID, MONTANT, REIMPUTATION_ID) "
        "VALUES (9501, 720, 12, 30, 9500)");
    // The 5 and the 30 wait; the first re-imputation already has its certificate.
    ASSERT_EQ(dm->VoirListeReimputationsEnAttente().size(), 2u);
    ASSERT_EQ(dm->Editer(Imprimante()).issue, IssueEdition::Editee);
    ASSERT_EQ(pages.size(), 2);
    // This page is certificate 9, the 5 moved on; the 8 is the earlier certificate it refers to.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("CERT. REIMP. N° : 8"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("CERTIFICAT DE REIMPUTATION DE RECETTES"))) << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("REFERENCE DEBITEUR :"))) << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("DURAND")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("ORD-610"))) << pages[1].toStdString();
    const auto edites = dm->VoirListeCertificats();
    ASSERT_EQ(edites.size(), 3u);
    // Latest first, so the first row is number 10, the revenue certificate.
    EXPECT_EQ(edites[0].type, 2);
    EXPECT_EQ(edites[0].somme.toString(2), QStringLiteral("30.00"));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Certificates, TwoEditionsAtOnceNeverGiveANumberTwiceAndTheLoserKeepsNothing) {
    TroisEnAttente();
    // A second program state brings its own connection; its id is what the lock wait looks for.
    qor::testing::ProgramState autre;
    TdmCertificats b(*autre.dm, autre.Context());
    TResultatEdition second;
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    std::thread t;
    // While the first user's preview is open, the second one edits: he waits on the numbers, then
    // the first prints.
    const auto imprimer = Imprimante();
    // The second edition starts inside the first one's print callback, while certificates 8 to 10
    // are inserted but not committed. It cannot see them, so it also draws 8, and its insert waits
    // on the unique key.
    const TResultatEdition premier = dm->Editer([&](db::Dataset& lignes) {
        t = std::thread([&] { second = b.Editer([](db::Dataset&) { return true; }); });
        // Waiting for the lock guarantees the overlap. If the first edition committed before the
        // second began, the second would find nothing waiting and answer Aucune instead of
        // Refusee.
        EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, autre.dm->MyConnection().ConnectionId(),
                                                 QStringLiteral("INSERT INTO CERTIFICATS_REIMPUTATION%")));
        return imprimer(lignes);
    });
    // The thread writes second, which may be read after the join and not before.
    t.join();
    EXPECT_EQ(premier.issue, IssueEdition::Editee);
    EXPECT_EQ(second.issue, IssueEdition::Refusee);
    EXPECT_EQ(second.message, textes::AutreUtilisateur());
    EXPECT_EQ(Numeros(dm->VoirListeCertificats()), (std::vector<int>{10, 9, 8}));
    // Four rows: the seeded number 7 and the winner's 8, 9 and 10.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM CERTIFICATS_REIMPUTATION WHERE ETABLISSEMENT_ID = '0750001A'"), 4);
    qor::testing::ExpectBooksBalanced(Base());
}

}  // namespace
