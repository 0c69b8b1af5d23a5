// The history of closed re-imputations: only validated and certified ones, the number shown, the
// rejection, the selections (nature, origin, slip and document), the order by service, a restricted
// user's list and print, and the re-read before the detail. Ends with the books check.
#include <gtest/gtest.h>

#include "pilvo/corrections/reimputation_history/reimputation_history.h"
#include "pilvo/corrections/reimputations/tests/reimputation_fixture.h"
#include "pilvo/corrections/reimputations/reimputation_report.h"
#include "pilvo/corrections/testing/print_test.h"
#include "pilvo/shell/main_services.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::reimputation_history;
using namespace qor::pilvo::corrections_test;

namespace {

class ReimputationHistory : public TestImpression {
  protected:
    static void SetUpTestSuite() { qor::pilvo::pilvo_test::DemarrerApplicationGui("test_reimputation_history"); }
    void SetUp() override {
        CreerDocuments();
        Demarrer();
        auto& dm = *state->dm;
        const auto ctx = state->Context();
        budgetaire = Reimputer(dm, ctx, 7001, 2, "60");  // validated: number 1
        certifiee = Reimputer(dm, ctx, 7021, 4, "15.25");  // onto VS, certified n° 4
        rejetee = Reimputer(dm, ctx, 7011, 5, "10");       // certified n° 5, then rejected
        Reimputer(dm, ctx, 7002, 5, "20");                 // still pending: not in the history
        MainServices(dm, ctx).ValiderReimputations();
        Sql("INSERT INTO CERTIFICATS_REIMPUTATION (CERTIFICAT_REIMPUTATION_ID, ETABLISSEMENT_ID, NUMERO, DATE_EDITION) VALUES "
            "(9004, '0750001A', 4, '2024-03-10'), (9005, '0750001A', 5, '2024-03-10'), (9006, '0750001A', 6, '2024-03-11'), "
            "(9007, '0750001A', 7, '2024-03-12')");
        Certifier(certifiee, 9004);
        Certifier(rejetee, 9005);
        Sql("INSERT INTO REJETS (REJET_ID, MOTIF) VALUES (77, 'Pièce manquante')");
        Sql("UPDATE REIMPUTATIONS SET REJET_ID = 77 WHERE REIMPUTATION_ID = " + std::to_string(rejetee));
        // From the VS line the certificate made, onto AP: its origin is VS.
        depuisVS = Reimputer(dm, ctx, LigneRecue(certifiee), 5, "5");
        Certifier(depuisVS, 9006);
        // An external invoice's line certified.
        Sql("INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, BUDGETAIRE, RECETTE_IMPUTATION_ID) VALUES (9500, 1, 'N', 8002)");
        Sql("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, FACTURE_EXT_ID, IMPUTATION_ID, MONTANT, REIMPUTATION_ID) "
            "VALUES (9501, 720, 12, 30, 9500)");
        Certifier(9500, 9007);
    }
    static void Sql(const std::string& s) { corrections_test::Sql(s.c_str()); }
    static void Certifier(std::int64_t r, int certificat) {
        Sql("UPDATE REIMPUTATIONS SET CERTIFICAT_REIMPUTATION_ID = " + std::to_string(certificat) +
            " WHERE REIMPUTATION_ID = " + std::to_string(r));
    }
    std::vector<std::int64_t> Ids(TdmReimputationsHistorique& h, int selection, const char* valeur, int tri = 0) {
        std::vector<std::int64_t> ids;
        for (const auto& l : h.Liste(selection, QString::fromUtf8(valeur), tri)) ids.push_back(l.ligne.id);
        return ids;
    }
    std::int64_t budgetaire = -1, certifiee = -1, rejetee = -1, depuisVS = -1;
};

TEST_F(ReimputationHistory, OnlyClosedOnesWithTheirNumberAndRejection) {
    TdmReimputationsHistorique h(*state->dm, state->Context(), {});
    const auto l = h.Liste(0, QString(), 0);
    ASSERT_EQ(l.size(), 5u);
    std::map<std::int64_t, TReimputationHistorique> par;
    for (const auto& x : l) par[x.ligne.id] = x;
    EXPECT_EQ(par[budgetaire].NumeroAffiche(), 1);
    EXPECT_EQ(par[certifiee].NumeroAffiche(), 4);
    EXPECT_TRUE(par[rejetee].rejetee);
    EXPECT_FALSE(par[certifiee].rejetee);
    EXPECT_EQ(par[9500].ligne.type, 2);
    EXPECT_EQ(par[9500].NumeroAffiche(), 7);
    EXPECT_EQ(par[depuisVS].ligne.codeService, QStringLiteral("VS"));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(ReimputationHistory, TheSelectionsNarrowTheList) {
    TdmReimputationsHistorique h(*state->dm, state->Context(), {});
    struct Cas {
        int selection;
        const char* valeur;
        std::vector<std::int64_t> ids;
    };
    const std::vector<Cas> cas{
        {2, "Budgétaire", {budgetaire}},
        {2, "Comptable", {certifiee, rejetee, depuisVS, 9500}},
        {1, "Recette", {9500}},
        {4, "Recette Externe", {9500}},
        {4, "Recette Interne", {}},
        {4, "Dépense", {budgetaire, certifiee, rejetee, depuisVS}},
        {3, "Bordereau 1 - Ordre 4", {9500}},
        {3, "Bordereau 2 - Mandat 3", {certifiee, depuisVS}},  // the second starts from a line of that mandate too
        {3, "Bordereau 2 - Mandat 9", {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.valeur);
        auto ids = Ids(h, c.selection, c.valeur);
        std::sort(ids.begin(), ids.end());
        auto attendu = c.ids;
        std::sort(attendu.begin(), attendu.end());
        EXPECT_EQ(ids, attendu);
    }
    const auto valeurs = h.RemplirValeursSelectionHistorique(3);
    EXPECT_NE(std::find(valeurs.begin(), valeurs.end(), QStringLiteral("Bordereau 1 - Ordre 4")), valeurs.end());
    EXPECT_NE(std::find(valeurs.begin(), valeurs.end(), QStringLiteral("Bordereau 1 - Mandat 1")), valeurs.end());
    EXPECT_EQ(h.RemplirValeursSelectionHistorique(2), (std::vector<QString>{"Budgétaire", "Comptable"}));
    // By service: AP (order 1) before VS (order 2), mandates before revenues.
    const auto parService = Ids(h, 0, "", 1);
    ASSERT_EQ(parService.size(), 5u);
    EXPECT_EQ(parService[3], 9500);
    EXPECT_EQ(parService[4], depuisVS);
}

TEST_F(ReimputationHistory, ARestrictedUserSeesAndPrintsNoOtherServicesOrigin) {
    Sql("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (7, 1)");
    TdmReimputationsHistorique h(*state->dm, state->Context(), TRestrictionsUtilisateur{7, 0, 0});
    const auto ids = Ids(h, 0, "");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), depuisVS), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), certifiee), 1);  // from AP onto VS: its origin is AP
    db::Query q(&state->dm->MyConnection());
    h.DefinirRequeteEdition(q, 0, QString(), 0);
    q.Open();
    int lignes = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        EXPECT_NE(q.FieldByName(QStringLiteral("COLUMN1")).AsLargeInt(), depuisVS);
        ++lignes;
    }
    EXPECT_EQ(lignes, 4);  // the AP origins: the budgetary, onto VS, the rejected one, and the revenue of AP
}

TEST_F(ReimputationHistory, TheReReadTellsAChangedTotalAGoneOneAndACertifiedOne) {
    TdmReimputationsHistorique h(*state->dm, state->Context(), {});
    std::map<std::int64_t, TReimputationHistorique> par;
    for (const auto& x : h.Liste(0, QString(), 0)) par[x.ligne.id] = x;
    EXPECT_EQ(h.InfosReimputationCouranteInchangees(par[budgetaire]), 0);
    EXPECT_EQ(h.InfosReimputationCouranteInchangees(par[certifiee]), 3);
    auto change = par[budgetaire];
    change.ligne.somme = M("61");
    EXPECT_EQ(h.InfosReimputationCouranteInchangees(change), 1);
    change.ligne.id = 123456;
    EXPECT_EQ(h.InfosReimputationCouranteInchangees(change), 2);
    // The detail reads through the entry's module: the origin line and the receiving lines.
    std::vector<reimputations::TLigneRecue> lignes;
    EXPECT_EQ(h.Reimputations().ChargerLignesReimputation(budgetaire, 1, lignes), M("60"));
    ASSERT_EQ(lignes.size(), 1u);
    EXPECT_EQ(lignes[0].codeDomaine, QStringLiteral("SCIE"));
}

TEST_F(ReimputationHistory, ThePrintShowsEachReceivingLineWithItsRejectionAndNumber) {
    TdmReimputationsHistorique h(*state->dm, state->Context(), {});
    db::Query q(&state->dm->MyConnection());
    h.DefinirRequeteEdition(q, 2, QStringLiteral("Comptable"), 0);
    q.Open();
    auto r = reimputations::CreerListeReimputations(q, TEntetePage::Lire(Base(), QStringLiteral("0750001A")),
                                                    TitreSelectionHistorique(2, QStringLiteral("Comptable"), 0), 2, true);
    // Every column title reads whole, its two lines within the page's width.
    EXPECT_EQ(r->render()->cutTexts(), QStringList());
    const QString p = Pages(*r, QStringLiteral("histo.pdf")).join(QStringLiteral("\n"));
    for (const char* attendu : {"HISTORIQUE DES REIMPUTATIONS", "Ministère :", "REGION :", "Etablissement :", "réimputations",
                                "Nature : Comptable - Par ordre chronologique", "Rejet", "15.25",
                                "10.00", "30.00", "Non"})
        EXPECT_TRUE(p.contains(QString::fromUtf8(attendu))) << attendu << "\n" << p.toStdString();
    // Slip 2 breaks on its orders and on its origin services: a total each, the kind printed again after it.
    EXPECT_EQ(p.count(QStringLiteral("Total :")), 4) << p.toStdString();
    EXPECT_EQ(p.count(QStringLiteral("Dépense")), 3) << p.toStdString();
    EXPECT_FALSE(p.contains(QStringLiteral("60.00"))) << p.toStdString();  // the budgetary one is not of this nature
    // The rejected one's line carries "O" and its certificate's number 5.
    const QString rejet = p.mid(p.indexOf(QStringLiteral("10.00")), 80).simplified();
    EXPECT_TRUE(rejet.contains(QStringLiteral("O 5"))) << rejet.toStdString();
}

}  // namespace
