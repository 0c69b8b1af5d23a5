// The list of liquidations awaiting their mandate and its detailed list: every selection keeps the
// right liquidations, the detailed list (what the prints and extractions read) keeps exactly the
// liquidations the list shows, a condition on the amount is one on each liquidation's total, a user
// sees no liquidation with a line outside his restrictions, and the split list gives one row per
// split line. The look-ups find the establishment's own budget lines, accounts and services.
#include <gtest/gtest.h>

#include "db/testing/printers.h"
#include "framework/advanced_selection.h"
#include "framework/transaction_guard.h"
#include "pilvo/expenses/liquidations/lookups.h"
#include "pilvo/expenses/liquidations/tests/liquidations_fixture.h"
#include "pilvo/suppliers/suppliers.h"

using namespace qor::pilvo::liquidations;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

// Liquidations 1 to 7 of LYCEE CONDORCET and one of COLLEGE BALZAC:
//   1 ALPHA, lines A 100 + B 150 (total 250), "I", invoice FA-001
//   2 BETA, line C 40, "D", on commitment 5201
//   3 ALPHA paid to GAMMA (whose link's bank data is incomplete), line A 30, "R"
//   4 mandated; 5 origin "X"; 6 of the other establishment: never listed
//   7 BETA (incomplete bank data, no payee), line B 500, "M", invoice fa-777
void semerListe() {
    db::Connection& c = BaseLiquidations();
    c.Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, TIERS_ID, ORIGINE, "
              "NO_FACTURE, ENGAGEMENT_ID, MANDAT_ID, PARTIELLE, REFERENCE, NB_PIECES, DATE_SAISIE) VALUES "
              "(1, '0750001A', 1, 5201, NULL, 'I', 'FA-001', NULL, NULL, 'T', 'Réf un', 1, '2024-03-01'), "
              "(2, '0750001A', 2, 5202, NULL, 'D', NULL, 5201, NULL, 'P', 'Réf deux', 0, '2024-03-02'), "
              "(3, '0750001A', 3, 5201, 5201, 'R', NULL, NULL, NULL, 'T', 'Réf trois', 2, '2024-03-03'), "
              "(4, '0750001A', 4, 5201, NULL, 'I', NULL, NULL, 1, 'T', 'Mandatée', 0, '2024-03-04'), "
              "(5, '0750001A', 5, 5201, NULL, 'X', NULL, NULL, NULL, 'T', 'Externe', 0, '2024-03-05'), "
              "(6, '0750002B', 1, 5201, NULL, 'I', NULL, NULL, NULL, 'T', 'Autre', 0, '2024-03-06'), "
              "(7, '0750001A', 7, 5202, NULL, 'M', 'fa-777', NULL, NULL, 'T', 'Réf sept', 3, '2024-03-07')");
    c.Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, "
              "MONTANT) VALUES (1, 1, 5201, 100), (2, 1, 5202, 150), (3, 2, 5203, 40), (4, 3, 5201, 30), "
              "(5, 4, 5201, 10), (6, 5, 5201, 10), (7, 6, 5201, 10), (8, 7, 5202, 500)");
    c.Execute("INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE) "
              "SELECT LIQUIDATION_ID, LIQUIDATION_ID, 'N' FROM LIQUIDATIONS");
}

class Liste : public ::testing::Test {
  protected:
    void SetUp() override {
        SemerLiquidations();
        semerListe();
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<TdmLiquidations>(*state->dm, state->Context());
    }
    void TearDown() override {
        dm.reset();
        state.reset();
    }
    // The numbers the list shows, in its order.
    QString grille(int kind, const QString& valeur = QString(), int origine = olToutes, int tri = tlNumero,
                   const ConditionList& conditions = {}) {
        dm->DefinirRequeteGrilleVisu(kind, valeur, false, conditions, criteres, operateurs, origine, tri);
        dm->qrGrilleVisu.Open();
        dm->qrGrilleVisu.FetchAll();
        QStringList n;
        for (dm->qrGrilleVisu.First(); !dm->qrGrilleVisu.Eof(); dm->qrGrilleVisu.Next())
            n << dm->qrGrilleVisu.FieldByName(QStringLiteral("Numero")).AsString();
        return n.join(QLatin1Char(','));
    }
    // The liquidations the detailed list holds, in the order they first come.
    QString liste(int kind, const QString& valeur = QString(), bool split = false) {
        dm->DefinirRequeteListe(kind, valeur, split, olToutes, -1);
        dm->qrListeLiquidations.Open();
        QStringList n;
        for (dm->qrListeLiquidations.First(); !dm->qrListeLiquidations.Eof(); dm->qrListeLiquidations.Next()) {
            const QString numero = dm->qrListeLiquidations.FieldByName(QStringLiteral("NumeroLiquidation")).AsString();
            if (n.isEmpty() || n.last() != numero) n << numero;
        }
        return n.join(QLatin1Char(','));
    }
    Currency montantGrille(int numero) {
        dm->qrGrilleVisu.Locate(QStringLiteral("Numero"), numero);
        return dm->qrGrilleVisu.FieldByName(QStringLiteral("MontantLiquidation")).AsCurrency();
    }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmLiquidations> dm;
    OperateurList operateurs = CreerOperateurs();
    CritereList criteres;
};

}  // namespace

TEST_F(Liste, EachSelectionKeepsItsLiquidationsAndTheDetailedListKeepsTheSame) {
    criteres = dm->DefinirCriteres();
    const struct {
        int kind;
        const char* valeur;
        int origine;
        const char* attendus;
    } cas[] = {
        {slTout, "", olToutes, "1,2,3,7"},
        {slService, "5202", olToutes, "2"},
        {slDomaine, "5201", olToutes, "1,3,7"},
        {slActivite, "5201", olToutes, "1,3"},
        {slCompte, "5201", olToutes, "1,3,7"},
        {slFournisseur, "5202", olToutes, "2,7"},
        {slEngagement, "5201", olToutes, "2"},
        {slNoFacture, "fa", olToutes, "1,7"},
        {slNoFacture, "%", olToutes, ""},
        {slIncompletes, "", olToutes, "2,3,7"},
        {slTout, "", olInterne, "1"},
        {slTout, "", olDAOComptable, "2,7"},
        {slTout, "", olRegisseur, "3"},
        {slTout, "", olExtourne, ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(::testing::Message() << "selection " << c.kind << " " << c.valeur << " origin " << c.origine);
        EXPECT_EQ(grille(c.kind, QString::fromLatin1(c.valeur), c.origine), QString::fromLatin1(c.attendus));
        EXPECT_EQ(liste(c.kind, QString::fromLatin1(c.valeur)), QString::fromLatin1(c.attendus));
    }
}

// A liquidation paid to a payee whose link to the supplier was removed has no bank data: it stays
// among the incomplete ones (the mandating leaves it waiting and sends the user to this list),
// whatever the supplier's own bank data.
TEST_F(Liste, APayeeWithoutHisLinkIsIncomplete) {
    {
        suppliers::TdmFournisseurs f(*state->dm, state->Context());
        f.CommencerEdition();
        ASSERT_TRUE(f.RechercheFournisseur(QStringLiteral("05201A")));
        suppliers::TFournisseur alpha = f.FournisseurCourant();
        alpha.RibOk = QStringLiteral("O");  // as the dialog's bank checks find his own details
        for (suppliers::TTypeTiers& t : f.Tiers)
            if (t.TiersId == 5201) t.Etat = QLatin1Char('S');
        f.Modifier(alpha);
    }
    ASSERT_EQ(db::ScalarInteger(BaseLiquidations(), QStringLiteral("SELECT COUNT(*) FROM RECOUVRE WHERE TIERS_ID = 5201")), 0);
    EXPECT_EQ(grille(slIncompletes), QStringLiteral("2,3,7"));
    EXPECT_EQ(liste(slIncompletes), QStringLiteral("2,3,7"));
}

TEST_F(Liste, ASelectionByElementShowsOnlyItsPartOfTheAmount) {
    EXPECT_EQ(grille(slActivite, QStringLiteral("5201")), QStringLiteral("1,3"));
    EXPECT_EQ(montantGrille(1), Montant("100"));
    EXPECT_EQ(grille(slTout), QStringLiteral("1,2,3,7"));
    EXPECT_EQ(montantGrille(1), Montant("250"));
    EXPECT_EQ(dm->TotalListe(), Montant("820"));
    // The detailed list of that selection prints the element's lines only.
    dm->DefinirRequeteGrilleVisu(slActivite, QStringLiteral("5201"), false, {}, {}, {}, olToutes, tlNumero);
    dm->DefinirRequeteListe(slActivite, QStringLiteral("5201"), false, olToutes, tlNumero);
    dm->qrListeLiquidations.Open();
    EXPECT_EQ(dm->qrListeLiquidations.RecordCount(), 2);
}

TEST_F(Liste, AConditionOnTheAmountIsOneOnEachLiquidationsTotalInTheListAndItsPrints) {
    criteres = dm->DefinirCriteres();
    const ConditionList auMoins200{{clMontant, opDepuis, QStringLiteral("200"), QString()}};
    // Liquidation 1 totals 250 over two lines of 100 and 150: kept, with both its lines.
    EXPECT_EQ(grille(slAvancee, QString(), olToutes, tlNumero, auMoins200), QStringLiteral("1,7"));
    EXPECT_EQ(liste(slAvancee), QStringLiteral("1,7"));
    EXPECT_EQ(dm->qrListeLiquidations.RecordCount(), 3);
    // Combined with a line's criterion, still the same liquidations in both.
    const ConditionList avecService{{clMontant, opDepuis, QStringLiteral("200"), QString()},
                                    {clService, opEgal, QStringLiteral("AP"), QString()}};
    EXPECT_EQ(grille(slAvancee, QString(), olToutes, tlNumero, avecService), QStringLiteral("1,7"));
    EXPECT_EQ(liste(slAvancee), QStringLiteral("1,7"));
    const ConditionList entre{{clMontant, opComprisEntre, QStringLiteral("35"), QStringLiteral("260")}};
    EXPECT_EQ(grille(slAvancee, QString(), olToutes, tlNumero, entre), QStringLiteral("1,2"));
    EXPECT_EQ(liste(slAvancee), QStringLiteral("1,2"));
}

TEST_F(Liste, TheSortsOrderTheListAndItsDetailedListAlike) {
    const struct {
        int tri;
        const char* attendus;
    } cas[] = {{tlNumero, "1,2,3,7"},   {tlServiceCompte, "1,3,7,2"}, {tlFournisseur, "1,3,2,7"},
               {tlMontant, "3,2,1,7"}, {tlOrigine, "2,3,1,7"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.tri);
        EXPECT_EQ(grille(slTout, QString(), olToutes, c.tri), QString::fromLatin1(c.attendus));
        EXPECT_EQ(liste(slTout), QString::fromLatin1(c.attendus));
    }
}

TEST_F(Liste, AUserSeesNoLiquidationWithALineOutsideHisRestriction) {
    db::Connection& c = BaseLiquidations();
    // Liquidation 8 charges AP and ALO.
    c.Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, ORIGINE) VALUES "
              "(8, '0750001A', 8, 5201, 'I')");
    c.Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, "
              "MONTANT) VALUES (9, 8, 5201, 5), (10, 8, 5203, 5)");
    c.Execute("INSERT INTO PROFILS (PROFIL_ID, LIBELLE) VALUES (5201, 'Gestion')");
    c.Execute("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (5201, 'RESTREINT')");
    c.Execute("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID, RESTRICTION_SERVICE_ID) VALUES "
              "(5201, '0750001A', 5201, 52)");
    c.Execute("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (52, 5201)");
    EXPECT_EQ(grille(slTout), QStringLiteral("1,2,3,7,8"));
    dm->SetRestrictions(TRestrictions::Charger(c, 5201, QStringLiteral("0750001A")));
    EXPECT_EQ(grille(slTout), QStringLiteral("1,3,7"));
    EXPECT_EQ(liste(slTout), QStringLiteral("1,3,7"));
    // Its supplier combo offers the suppliers of those liquidations only.
    QStringList fournisseurs;
    for (const ValeurSelection& v : dm->RemplirValeursSelection(slFournisseur)) fournisseurs << v.id;
    fournisseurs.sort();
    EXPECT_EQ(fournisseurs.join(QLatin1Char(',')),
              db::ScalarString(c, QStringLiteral("SELECT GROUP_CONCAT(DISTINCT FOURNISSEUR_ID ORDER BY FOURNISSEUR_ID) "
                                                 "FROM LIQUIDATIONS WHERE LIQUIDATION_ID IN (1, 3, 7)")));
    // Nor its detail, nor its commitment when one of its lines is outside.
    dm->OuvrirLiquidation(8);
    EXPECT_TRUE(dm->qrLiquidation.IsEmpty());
    dm->OuvrirLiquidation(1);
    EXPECT_FALSE(dm->qrLiquidation.IsEmpty());
    c.Execute("INSERT INTO ENGAGEMENT_IMPUTE (ENGAGEMENT_ID, IMPUTATION_ID, MONTANT, MONTANT_DISPONIBLE) VALUES "
              "(5201, 5203, 5, 5)");
    dm->OuvrirEngagements();
    EXPECT_TRUE(dm->qrEngagements.IsEmpty());
}

TEST_F(Liste, TheCurrentRowIsFoundAgainAndComparedWithItsDetail) {
    EXPECT_EQ(dm->GetCurrentLiquidation(), -1);
    dm->SetCurrentLiquidation(3);  // closed list: nothing
    grille(slTout);
    dm->SetCurrentLiquidation(3);
    EXPECT_EQ(dm->GetCurrentLiquidation(), 3);
    dm->RelireLiquidation();
    EXPECT_EQ(dm->ComparerLiquidationCourante(slTout), clIdentique);
    BaseLiquidations().Execute("UPDATE LIQUIDATIONS_IMPUTATIONS SET MONTANT = 31 WHERE LIQUIDATION_ID = 3");
    dm->RelireLiquidation();
    EXPECT_EQ(dm->ComparerLiquidationCourante(slTout), clModifiee);
    EXPECT_EQ(dm->ComparerLiquidationCourante(slIncompletes), clIdentique);
    BaseLiquidations().Execute("UPDATE LIQUIDATIONS SET MANDAT_ID = 3 WHERE LIQUIDATION_ID = 3");
    dm->RelireLiquidation();
    EXPECT_EQ(dm->ComparerLiquidationCourante(slTout), clMandatee);
    BaseLiquidations().Execute("DELETE FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_ID = 3");
    dm->RelireLiquidation();
    EXPECT_EQ(dm->ComparerLiquidationCourante(slTout), clSupprimee);
    // The list's display texts.
    dm->SetCurrentLiquidation(7);
    EXPECT_EQ(TdmLiquidations::IncompleteGetText(dm->qrGrilleVisu), QStringLiteral("Oui"));
    dm->SetCurrentLiquidation(1);
    EXPECT_EQ(TdmLiquidations::IncompleteGetText(dm->qrGrilleVisu), QString());
}

TEST_F(Liste, TheSplitListGivesOneRowPerSplitLine) {
    db::Connection& c = BaseLiquidations();
    c.Execute("INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, CATEGORIE) VALUES "
              "(5201, '0750001A', 'FOUR1', 'Fournitures', 'F'), (5202, '0750001A', 'TRAV1', 'Travaux', 'T')");
    c.Execute("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE, "
              "PREDEFINI) VALUES (5201, '0750001A', 'MAPA', 'Marché adapté', 'O')");
    c.Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
              "PROCEDURE_ACHAT_ID) VALUES (5201, '0750001A', 5201, 5201), (5202, '0750001A', 5202, 5201)");
    c.Execute("UPDATE LIQUIDATIONS_AFFECTATIONS SET MARCHE = 'O' WHERE LIQUIDATION_ID = 1");
    c.Execute("INSERT INTO LIQUIDATION_SUR_MARCHE (LIQUIDATION_AFFECTATION_ID, NOMENCLATURE_MARCHE_ID, MONTANT, EPCP) "
              "VALUES (1, 5201, 200, 'O'), (1, 5202, 50, 'N')");
    EXPECT_EQ(grille(slTout), QStringLiteral("1,2,3,7"));
    dm->DefinirRequeteListe(slTout, QString(), true, olToutes, tlNumero);
    dm->qrListeLiquidations.Open();
    ASSERT_EQ(dm->qrListeLiquidations.RecordCount(), 2);
    EXPECT_EQ(dm->qrListeLiquidations.FieldByName(QStringLiteral("CodeRubrique")).AsString(), QStringLiteral("FOUR1"));
    EXPECT_EQ(dm->qrListeLiquidations.FieldByName(QStringLiteral("Column5")).AsCurrency(), Montant("250"));
    // A market criterion (offered when the establishment follows public procurement) joins the split:
    // only the split liquidation, once in the list.
    EXPECT_NE(dm->DefinirCriteres()[clRubrique].libelle, QStringLiteral("Rubrique de marché"));
    c.Execute("UPDATE ETABLISSEMENTS SET EPCP = 'O' WHERE ETABLISSEMENT_ID = '0750001A'");
    dm.reset();
    dm = std::make_unique<TdmLiquidations>(*state->dm, state->Context());
    criteres = dm->DefinirCriteres();
    ASSERT_EQ(criteres[clRubrique].libelle, QStringLiteral("Rubrique de marché"));
    EXPECT_EQ(grille(slAvancee, QString(), olToutes, tlNumero, {{clRubrique, opEgal, QStringLiteral("TRAV1"), {}}}),
              QStringLiteral("1"));
    // The table is refilled at each build: a split written meanwhile is seen.
    c.Execute("UPDATE LIQUIDATIONS_AFFECTATIONS SET MARCHE = 'O' WHERE LIQUIDATION_ID = 7");
    c.Execute("INSERT INTO LIQUIDATION_SUR_MARCHE (LIQUIDATION_AFFECTATION_ID, NOMENCLATURE_MARCHE_ID, MONTANT, EPCP) "
              "VALUES (7, 5202, 500, 'N')");
    EXPECT_EQ(grille(slAvancee, QString(), olToutes, tlNumero, {{clRubrique, opEgal, QStringLiteral("TRAV1"), {}}}),
              QStringLiteral("1,7"));
}

TEST_F(Liste, TheSelectionCombosOfferTheWaitingLiquidationsValues) {
    const auto textes = [&](int kind) {
        QStringList t;
        for (const ValeurSelection& v : dm->RemplirValeursSelection(kind)) t << v.id + QLatin1Char('=') + v.texte;
        return t.join(QLatin1Char('|'));
    };
    EXPECT_EQ(textes(slService),
              QStringLiteral("5202=ALO - Administration et logistique|5201=AP - Activités pédagogiques"));
    EXPECT_EQ(textes(slActivite), QStringLiteral("5201=ACT1 - Activité un|5202=ACT2 - Activité deux"));
    EXPECT_EQ(textes(slFournisseur), QStringLiteral("5201=ALPHA|5202=BETA"));
    EXPECT_EQ(textes(slEngagement), QStringLiteral("5201=17 - BETA"));
    EXPECT_EQ(textes(slNoFacture), QStringLiteral("FA-001=FA-001|fa-777=fa-777"));
    EXPECT_EQ(textes(slIncompletes), QString());
}

// The advanced selection's value lists offer the establishment's waiting liquidations only, the
// establishment bound to their query rather than written into it.
TEST_F(Liste, TheAdvancedSelectionsValueListsOfferTheEstablishmentsWaitingLiquidations) {
    const struct {
        const char* libelle;
        const char* valeurs;
    } cas[] = {{"Fournisseur", "ALPHA,BETA"}, {"N° de facture", "FA-001,fa-777"}, {"Engagement", "17"}};
    TdmSelectionsAvancees selections;
    const CritereList c = dm->DefinirCriteres();
    for (const auto& k : cas) {
        const auto critere = std::find_if(c.begin(), c.end(), [&](const objCritereSelection& x) {
            return x.libelle == QString::fromUtf8(k.libelle);
        });
        ASSERT_NE(critere, c.end()) << k.libelle;
        EXPECT_FALSE(critere->requeteValeurs.contains(QStringLiteral("0750001A"))) << k.libelle;
        QStringList valeurs;
        for (const ValeurListe& v : selections.ValeursCritere(*critere)) valeurs << v.valeur;
        EXPECT_EQ(valeurs.join(QLatin1Char(',')), QString::fromLatin1(k.valeurs)) << k.libelle;
    }
}

TEST(Lookups, BudgetLinesAccountsAndServicesAreTheEstablishmentsOwn) {
    SemerLiquidations();
    ProgramState state;
    TdmMain& dm = *state.dm;
    TransactionGuard t(dm, true);
    int id = 0;
    EXPECT_TRUE(RechercheImputation(dm, kServiceAP, kDomaine, kActivite1, kCompte6063, false, id));
    EXPECT_EQ(id, kLigneA);
    EXPECT_TRUE(RechercheImputation(dm, kServiceALO, -1, -1, -1, true, id));
    EXPECT_EQ(id, kLigneC);
    // Without creation a missing line gives -1; with it, a new line with nulls, and false.
    EXPECT_FALSE(RechercheImputation(dm, kServiceALO, kDomaine, -1, -1, false, id));
    EXPECT_EQ(id, -1);
    EXPECT_FALSE(RechercheImputation(dm, kServiceALO, kDomaine, -1, -1, true, id));
    EXPECT_GT(id, 0);
    // Read inside the transaction that wrote it.
    EXPECT_EQ(db::ScalarString(dm.MyConnection(),
                               QStringLiteral("SELECT CONCAT(SERVICE_ID, '|', DOMAINE_ID, '|', COALESCE(ACTIVITE_ID, "
                                              "'null'), '|', COALESCE(COMPTE_ID, 'null'), '|', VALIDE) FROM IMPUTATIONS "
                                              "WHERE IMPUTATION_ID = %1")
                                   .arg(id)),
              QStringLiteral("5202|5201|null|null|O"));
    EXPECT_FALSE(RechercheImputation(dm, -1, -1, -1, -1, false, id));
    EXPECT_EQ(RechercheCompte(dm, QStringLiteral("0750001A"), kRef6063), kCompte6063);
    const int nouveau = RechercheCompte(dm, QStringLiteral("0750001A"), kRef6251);
    EXPECT_GT(nouveau, 0);
    EXPECT_EQ(RechercheCompte(dm, QStringLiteral("0750001A"), kRef6251), nouveau);
    EXPECT_EQ(RechercheCompteReference(dm, QStringLiteral("625201")), kRef6251);
    EXPECT_EQ(RechercheCompteReference(dm, QStringLiteral("9999")), -1);
    // AP exists in both establishments: each gets its own.
    EXPECT_EQ(RechercheService(dm, QStringLiteral("0750001A"), QStringLiteral("AP")), kServiceAP);
    EXPECT_EQ(RechercheService(dm, QStringLiteral("0750002B"), QStringLiteral("AP")), 5211);
    EXPECT_EQ(RechercheService(dm, QStringLiteral("0750002B"), QStringLiteral("ALO")), -1);
}
