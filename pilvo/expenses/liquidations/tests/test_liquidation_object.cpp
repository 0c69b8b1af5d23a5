// Saving a liquidation against the base: what a creation consumes of its commitment (a table of
// cases), the numbering per establishment, what a modification may change, the refusals of a mandated,
// deleted or closed document, a deletion that gives nothing back, the server's counters following the
// lines, and two users numbering at once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "db/testing/books_balanced.h"
#include "db/testing/printers.h"
#include "framework/exceptions.h"
#include "framework/transaction_guard.h"
#include "pilvo/expenses/liquidations/tests/liquidations_fixture.h"
#include "pilvo/market/market_assignment.h"
#include "pilvo/market/market_split.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::liquidations;
using namespace qor::pilvo::market;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

class Liquidation : public ::testing::Test {
  protected:
    void SetUp() override {
        SemerLiquidations();
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<TdmLiquidations>(*state->dm, state->Context());
        lignes = std::make_unique<TImputationList>(state->dm->MyConnection());
    }
    void TearDown() override {
        lignes.reset();
        dm.reset();
        state.reset();
    }
    // Creates the liquidation in its own transaction; the new id.
    std::int64_t creer(TObjLiquidation& o) {
        TransactionGuard t(*state->dm, true);
        const std::int64_t id = o.Inserer();
        t.Commit();
        return id;
    }
    Currency disponible(int ligne) {
        return ScalaireMontant(QStringLiteral("SELECT MONTANT_DISPONIBLE FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = "
                                              "5201 AND IMPUTATION_ID = %1")
                                   .arg(ligne));
    }
    Currency engage(int ligne) {
        return ScalaireMontant(
            QStringLiteral("SELECT MONTANT FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = 5201 AND IMPUTATION_ID = %1")
                .arg(ligne));
    }
    QString totale() {
        return ScalaireTexte(QStringLiteral("SELECT LIQUIDATION_TOTALE FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = 5201"));
    }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmLiquidations> dm;
    std::unique_ptr<TImputationList> lignes;
};

}  // namespace

TEST_F(Liquidation, ACreationConsumesItsCommitmentAsThePartialFlagAndAmountSay) {
    struct Ligne {
        int ligne;
        const char* montant;
    };
    const struct {
        const char* cas;
        bool avecEngagement;
        const char* partielle;
        const char* montant;
        std::vector<Ligne> lignes;
        const char *a, *b;  // MONTANT = MONTANT_DISPONIBLE of lines A and B afterwards
        const char* totale;
    } cas[] = {
        {"partial 300 on line A", true, "P", "300", {{kLigneA, "300"}}, "700", "200", "N"},
        {"partial equal to the available total", true, "P", "1200", {{kLigneA, "1000"}, {kLigneB, "200"}}, "0", "0",
         "N"},
        {"partial above a line's availability", true, "P", "250", {{kLigneB, "250"}}, "1000", "0", "N"},
        {"total below the available total", true, "T", "500", {{kLigneA, "500"}}, "0", "0", "O"},
        {"partial on a line the commitment does not hold", true, "P", "40", {{kLigneC, "40"}}, "1000", "200", "N"},
        {"without commitment", false, "T", "80", {{kLigneA, "80"}}, "1000", "200", "N"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        TearDown();
        SetUp();
        TObjLiquidation o(*dm);
        for (const Ligne& l : c.lignes) AjouterLigne(*lignes, l.ligne, Montant(l.montant));
        Renseigner(o, *lignes, c.avecEngagement ? kEngagement : -1, QString::fromLatin1(c.partielle),
                   Montant(c.montant));
        const std::int64_t id = creer(o);
        EXPECT_EQ(disponible(kLigneA), Montant(c.a));
        EXPECT_EQ(engage(kLigneA), Montant(c.a));
        EXPECT_EQ(disponible(kLigneB), Montant(c.b));
        EXPECT_EQ(engage(kLigneB), Montant(c.b));
        EXPECT_EQ(totale(), QString::fromLatin1(c.totale));
        // The liquidation itself: number 1, its lines, one assignment row, the commitment named.
        EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT NUMERO FROM LIQUIDATIONS WHERE LIQUIDATION_ID = %1").arg(id)), 1);
        EXPECT_EQ(ScalaireTexte(QStringLiteral("SELECT PARTIELLE FROM LIQUIDATIONS WHERE LIQUIDATION_ID = %1").arg(id)),
                  QString::fromLatin1(c.partielle));
        EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT COALESCE(ENGAGEMENT_ID, -1) FROM LIQUIDATIONS WHERE "
                                                "LIQUIDATION_ID = %1")
                                     .arg(id)),
                  c.avecEngagement ? kEngagement : -1);
        EXPECT_EQ(ScalaireMontant(QStringLiteral("SELECT SUM(MONTANT) FROM LIQUIDATIONS_IMPUTATIONS WHERE "
                                                 "LIQUIDATION_ID = %1")
                                      .arg(id)),
                  Montant(c.montant));
        EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS_AFFECTATIONS WHERE LIQUIDATION_ID "
                                                "= %1 AND MARCHE = 'N'")
                                     .arg(id)),
                  1);
        EXPECT_EQ(ScalaireTexte(QStringLiteral("SELECT DATE_SAISIE FROM LIQUIDATIONS WHERE LIQUIDATION_ID = %1").arg(id)),
                  QStringLiteral("2024-03-15"));
    }
    qor::testing::ExpectBooksBalanced(BaseLiquidations());
}

TEST_F(Liquidation, TheServerCountersFollowTheLinesOfAWaitingLiquidation) {
    TObjLiquidation o(*dm);
    AjouterLigne(*lignes, kLigneA, Montant("120.50"));
    AjouterLigne(*lignes, kLigneC, Montant("30"));
    Renseigner(o, *lignes, -1, QStringLiteral("T"), Montant("150.50"));
    const std::int64_t id = creer(o);
    auto enCours = [](int ligne) {
        return ScalaireMontant(
            QStringLiteral("SELECT LIQUIDATIONS_EN_COURS FROM IMPUTATIONS WHERE IMPUTATION_ID = %1").arg(ligne));
    };
    auto fournisseur = [](const char* colonne, int f) {
        return ScalaireMontant(QStringLiteral("SELECT %1 FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE ETABLISSEMENT_ID = "
                                              "'0750001A' AND FOURNISSEUR_ID = %2")
                                   .arg(QString::fromLatin1(colonne))
                                   .arg(f));
    };
    EXPECT_EQ(enCours(kLigneA), Montant("120.50"));
    EXPECT_EQ(enCours(kLigneC), Montant("30"));
    EXPECT_EQ(fournisseur("LIQUIDE_EN_COURS", kAlpha), Montant("150.50"));
    EXPECT_EQ(fournisseur("LIQUIDE_EXERCICE", kAlpha), Montant("150.50"));

    // Moved to BETA with one line less: ALPHA gets everything back, BETA takes the new total.
    dm->OuvrirLiquidation(id);
    lignes->Clear();
    AjouterLigne(*lignes, kLigneA, Montant("100"));
    o.Renseigner(id, -1, QStringLiteral("I"), -1, QStringLiteral("T"), kBeta, -1, Montant("100"), 1,
                 QStringLiteral("REF2"), QString(), QString(), QString(), QString(), Currency(), QString(), Currency(),
                 QStringLiteral("N"), nullptr, lignes.get(), QString(), QStringLiteral("N"));
    o.SetCodeOrigine(QStringLiteral("I"));
    {
        TransactionGuard t(*state->dm, true);
        o.Modifier();
        t.Commit();
    }
    EXPECT_EQ(enCours(kLigneA), Montant("100"));
    EXPECT_EQ(enCours(kLigneC), Currency());
    EXPECT_EQ(fournisseur("LIQUIDE_EN_COURS", kAlpha), Currency());
    EXPECT_EQ(fournisseur("LIQUIDE_EN_COURS", kBeta), Montant("100"));
    EXPECT_EQ(fournisseur("LIQUIDE_EXERCICE", kBeta), Montant("100"));

    // A line charged to a reversal mandate within its amount counts where the mandating takes it back:
    // in the reversal counter, and not for the supplier; over its amount it counts as an ordinary line.
    auto extourne = [](int ligne) {
        return ScalaireMontant(
            QStringLiteral("SELECT LIQUIDATIONS_EN_COURS_EXTOURNE FROM IMPUTATIONS WHERE IMPUTATION_ID = %1").arg(ligne));
    };
    const Currency extourneAvant = extourne(kLigneA);
    BaseLiquidations().Execute(
        QStringLiteral("UPDATE LIQUIDATIONS_IMPUTATIONS SET MANDAT_EXTOURNE_ID = 77 WHERE LIQUIDATION_ID = %1").arg(id));
    EXPECT_EQ(enCours(kLigneA), Currency());
    EXPECT_EQ(extourne(kLigneA), extourneAvant + Montant("100"));
    EXPECT_EQ(fournisseur("LIQUIDE_EN_COURS", kBeta), Currency());
    BaseLiquidations().Execute(
        QStringLiteral("UPDATE LIQUIDATIONS_IMPUTATIONS SET DEPASSEMENT = 'O' WHERE LIQUIDATION_ID = %1").arg(id));
    EXPECT_EQ(enCours(kLigneA), Montant("100"));
    EXPECT_EQ(extourne(kLigneA), extourneAvant);
    EXPECT_EQ(fournisseur("LIQUIDE_EN_COURS", kBeta), Montant("100"));
    BaseLiquidations().Execute(QStringLiteral("UPDATE LIQUIDATIONS_IMPUTATIONS SET MANDAT_EXTOURNE_ID = NULL, "
                                              "DEPASSEMENT = 'N' WHERE LIQUIDATION_ID = %1")
                                   .arg(id));
    EXPECT_EQ(enCours(kLigneA), Montant("100"));

    // Once mandated, its lines are the mandating's: nothing here moves them any more.
    BaseLiquidations().Execute(QStringLiteral("UPDATE LIQUIDATIONS SET MANDAT_ID = 1 WHERE LIQUIDATION_ID = %1").arg(id));
    BaseLiquidations().Execute(
        QStringLiteral("UPDATE LIQUIDATIONS_IMPUTATIONS SET MONTANT = 90 WHERE LIQUIDATION_ID = %1").arg(id));
    EXPECT_EQ(enCours(kLigneA), Montant("100"));

    // Waiting again and deleted: what its lines now hold goes back; the 10 the change made while it was
    // mandated never counted here, so 10 stays.
    BaseLiquidations().Execute(QStringLiteral("UPDATE LIQUIDATIONS SET MANDAT_ID = NULL WHERE LIQUIDATION_ID = %1").arg(id));
    {
        TransactionGuard t(*state->dm, true);
        dm->SupprimerLiquidation(id);
        t.Commit();
    }
    EXPECT_EQ(enCours(kLigneA), Montant("10"));
    EXPECT_EQ(fournisseur("LIQUIDE_EN_COURS", kBeta), Montant("10"));
    EXPECT_EQ(fournisseur("LIQUIDE_EXERCICE", kBeta), Montant("10"));
}

TEST_F(Liquidation, NumbersRunPerEstablishmentFromTheHighestPlusOne) {
    auto nouvelle = [&]() {
        TObjLiquidation o(*dm);
        lignes->Clear();
        AjouterLigne(*lignes, kLigneC, Montant("10"));
        Renseigner(o, *lignes, -1, QStringLiteral("T"), Montant("10"));
        const std::int64_t id = creer(o);
        EXPECT_EQ(o.Numero(),
                  ScalaireEntier(QStringLiteral("SELECT NUMERO FROM LIQUIDATIONS WHERE LIQUIDATION_ID = %1").arg(id)));
        return std::make_pair(id, o.Numero());
    };
    // Another establishment's numbers do not count.
    BaseLiquidations().Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO) VALUES "
                               "(9, '0750002B', 40)");
    const auto premiere = nouvelle();
    EXPECT_EQ(premiere.second, 1);
    const auto deuxieme = nouvelle();
    EXPECT_EQ(deuxieme.second, 2);
    const auto troisieme = nouvelle();
    EXPECT_EQ(troisieme.second, 3);
    // A lower number deleted is not taken again.
    {
        TransactionGuard t(*state->dm, true);
        dm->SupprimerLiquidation(deuxieme.first);
        t.Commit();
    }
    EXPECT_EQ(nouvelle().second, 4);
    // The key itself refuses a number taken twice in one establishment.
    EXPECT_THROW(BaseLiquidations().Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO) "
                                            "VALUES (10, '0750001A', 4)"),
                 db::DbDuplicateKey);
}

TEST_F(Liquidation, AModificationRewritesTheHeaderAndLinesButNeverTheCommitment) {
    TObjLiquidation o(*dm);
    AjouterLigne(*lignes, kLigneA, Montant("300"));
    Renseigner(o, *lignes, kEngagement, QStringLiteral("P"), Montant("300"));
    const std::int64_t id = creer(o);
    ASSERT_EQ(disponible(kLigneA), Montant("700"));

    lignes->Clear();
    AjouterLigne(*lignes, kLigneB, Montant("50"));
    o.Renseigner(id, -1, QStringLiteral("I"), kEngagement, QStringLiteral("P"), kAlpha, kTiersGamma, Montant("50"), 5,
                 QStringLiteral("NOUVELLE"), QStringLiteral("autre"), QString(), QString(), QString(), Currency(),
                 QString(), Currency(), QStringLiteral("N"), nullptr, lignes.get(), QStringLiteral("F-1"),
                 QStringLiteral("N"));
    o.SetCodeOrigine(QStringLiteral("I"));
    {
        TransactionGuard t(*state->dm, true);
        o.Modifier();
        t.Commit();
    }
    EXPECT_EQ(ScalaireTexte(QStringLiteral("SELECT CONCAT(REFERENCE, '|', NB_PIECES, '|', TIERS_ID, '|', NO_FACTURE, "
                                           "'|', NUMERO) FROM LIQUIDATIONS WHERE LIQUIDATION_ID = %1")
                                .arg(id)),
              QStringLiteral("NOUVELLE|5|5201|F-1|1"));
    EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT IMPUTATION_ID FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_ID "
                                            "= %1")
                                 .arg(id)),
              kLigneB);
    EXPECT_EQ(disponible(kLigneA), Montant("700"));
    EXPECT_EQ(disponible(kLigneB), Montant("200"));
    qor::testing::ExpectBooksBalanced(BaseLiquidations());
}

TEST_F(Liquidation, ALiquidationFromAnExpensePaidBeforeAuthorisationChangesOnlyItsHeader) {
    TObjLiquidation o(*dm);
    AjouterLigne(*lignes, kLigneA, Montant("75"));
    Renseigner(o, *lignes, -1, QStringLiteral("T"), Montant("75"), kAlpha, QStringLiteral("D"));
    const std::int64_t id = creer(o);

    dm->DefinirRequeteGrilleVisu(slTout, QString(), false, {}, {}, {}, olToutes, tlNumero);
    dm->qrGrilleVisu.Open();
    TImputationList chargees(state->dm->MyConnection());
    TObjLiquidation relue(*dm);
    relue.SetImputations(&chargees);
    relue.Charger();
    ASSERT_EQ(relue.CodeOrigine(), QStringLiteral("D"));
    EXPECT_EQ(relue.Origine(), QStringLiteral("DAO comptable"));
    ASSERT_EQ(chargees.Count(), 1);
    EXPECT_EQ(chargees.GetLigne(0).Montant(), Montant("75"));

    // New lines and another amount are offered: only the header takes them.
    chargees.Clear();
    AjouterLigne(chargees, kLigneC, Montant("999"));
    relue.Renseigner(id, -1, QStringLiteral("D"), -1, QStringLiteral("T"), kAlpha, -1, Montant("999"), 9,
                     QStringLiteral("EN-TETE"), QString(), QString(), QString(), QString(), Currency(), QString(),
                     Currency(), QStringLiteral("N"), nullptr, &chargees, QString(), QStringLiteral("N"));
    {
        TransactionGuard t(*state->dm, true);
        relue.Modifier();
        t.Commit();
    }
    EXPECT_EQ(ScalaireTexte(QStringLiteral("SELECT REFERENCE FROM LIQUIDATIONS WHERE LIQUIDATION_ID = %1").arg(id)),
              QStringLiteral("EN-TETE"));
    EXPECT_EQ(ScalaireTexte(QStringLiteral("SELECT CONCAT(IMPUTATION_ID, '|', MONTANT) FROM LIQUIDATIONS_IMPUTATIONS "
                                           "WHERE LIQUIDATION_ID = %1")
                                .arg(id)),
              QStringLiteral("5201|75.0000"));
}

TEST_F(Liquidation, AMandatedDeletedOrClosedDocumentIsRefusedWithItsMessage) {
    TObjLiquidation o(*dm);
    AjouterLigne(*lignes, kLigneA, Montant("10"));
    Renseigner(o, *lignes, -1, QStringLiteral("T"), Montant("10"));
    const std::int64_t id = creer(o);
    o.SetCodeOrigine(QStringLiteral("I"));
    auto message = [&](const std::function<void()>& f) {
        TransactionGuard t(*state->dm, true);
        try {
            f();
        } catch (const EDBRemonter& e) {
            return e.Message();
        }
        return QStringLiteral("(accepté)");
    };
    BaseLiquidations().Execute(QStringLiteral("UPDATE LIQUIDATIONS SET MANDAT_ID = 7 WHERE LIQUIDATION_ID = %1").arg(id));
    EXPECT_EQ(message([&] { o.Modifier(); }), QStringLiteral("La liquidation a été mandatée"));
    EXPECT_EQ(message([&] { dm->SupprimerLiquidation(id); }), QStringLiteral("La liquidation a été mandatée"));
    EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_ID = %1")
                                 .arg(id)),
              1);
    BaseLiquidations().Execute(QStringLiteral("DELETE FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_ID = %1").arg(id));
    BaseLiquidations().Execute(QStringLiteral("DELETE FROM LIQUIDATIONS WHERE LIQUIDATION_ID = %1").arg(id));
    EXPECT_EQ(message([&] { o.Modifier(); }), QStringLiteral("La liquidation a été supprimée"));

    // A commitment closed or emptied by someone else meanwhile.
    TObjLiquidation sur(*dm);
    lignes->Clear();
    AjouterLigne(*lignes, kLigneA, Montant("10"));
    Renseigner(sur, *lignes, kEngagement, QStringLiteral("P"), Montant("10"));
    BaseLiquidations().Execute("UPDATE ENGAGEMENT_IMPUTE SET MONTANT_DISPONIBLE = 0 WHERE ENGAGEMENT_ID = 5201");
    EXPECT_EQ(message([&] { sur.Inserer(); }), QStringLiteral("Le montant de l'engagement est nul"));
    BaseLiquidations().Execute("UPDATE ENGAGEMENTS SET LIQUIDATION_TOTALE = 'O' WHERE ENGAGEMENT_ID = 5201");
    EXPECT_EQ(message([&] { sur.Inserer(); }), QStringLiteral("L'engagement a été supprimé ou totalement liquidé"));
}

TEST_F(Liquidation, TheSaveLoopStopsWithTheMessageAndStoresNothing) {
    BaseLiquidations().Execute("UPDATE ENGAGEMENTS SET LIQUIDATION_TOTALE = 'O' WHERE ENGAGEMENT_ID = 5201");
    TObjLiquidation o(*dm);
    AjouterLigne(*lignes, kLigneA, Montant("10"));
    Renseigner(o, *lignes, kEngagement, QStringLiteral("P"), Montant("10"));
    std::int64_t cree = -1;
    const ResultatSauvegarde r = dm->Enregistrer(o, true, cree);
    EXPECT_EQ(r.issue, IssueSauvegarde::Remontee);
    EXPECT_EQ(r.message, QStringLiteral("Mise à jour impossible\rL'engagement a été supprimé ou totalement liquidé"));
    EXPECT_FALSE(state->dm->InTransaction());
    EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS")), 0);

    // The check run at each attempt may refuse: nothing is written, no message is added.
    BaseLiquidations().Execute("UPDATE ENGAGEMENTS SET LIQUIDATION_TOTALE = 'N' WHERE ENGAGEMENT_ID = 5201");
    const ResultatSauvegarde refus = dm->Enregistrer(o, true, cree, [] { return false; });
    EXPECT_NE(refus.issue, IssueSauvegarde::Sauvee);
    EXPECT_TRUE(refus.message.isEmpty());
    EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS_IMPUTATIONS")), 0);
    EXPECT_EQ(disponible(kLigneA), Montant("1000"));
}

TEST_F(Liquidation, ADeletionGivesNothingBackToItsCommitment) {
    TObjLiquidation o(*dm);
    AjouterLigne(*lignes, kLigneA, Montant("300"));
    Renseigner(o, *lignes, kEngagement, QStringLiteral("T"), Montant("300"));
    const std::int64_t id = creer(o);
    const ResultatSauvegarde r = dm->SupprimerAvecReprises(id);
    ASSERT_EQ(r.issue, IssueSauvegarde::Sauvee) << r.message.toStdString();
    EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS WHERE LIQUIDATION_ID = %1").arg(id)), 0);
    EXPECT_EQ(ScalaireEntier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS_AFFECTATIONS")), 0);
    EXPECT_EQ(disponible(kLigneA), Currency());
    EXPECT_EQ(disponible(kLigneB), Currency());
    EXPECT_EQ(totale(), QStringLiteral("O"));
}

TEST_F(Liquidation, ALinesAccountIsOpenedAndItsBudgetLineMadeWhenMissing) {
    TObjLiquidation o(*dm);
    TUneLigneImputation& l = lignes->AddLigne();
    l.SetServiceId(kServiceAP);
    l.SetDomaineId(kDomaine);
    l.SetActiviteId(kActivite1);
    l.compteId = kRef6251;  // not yet opened by the establishment
    l.SetMontant(Montant("12"));
    Renseigner(o, *lignes, -1, QStringLiteral("T"), Montant("12"));
    const std::int64_t id = creer(o);
    const std::int64_t compte = ScalaireEntier(
        "SELECT COMPTE_ID FROM COMPTES WHERE ETABLISSEMENT_ID = '0750001A' AND COMPTE_REFERENCE_ID = 5202");
    ASSERT_GT(compte, 0);
    EXPECT_EQ(ScalaireTexte(QStringLiteral("SELECT CONCAT(I.SERVICE_ID, '|', I.DOMAINE_ID, '|', I.ACTIVITE_ID, '|', "
                                           "I.COMPTE_ID, '|', I.VALIDE) FROM LIQUIDATIONS_IMPUTATIONS LI JOIN "
                                           "IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID WHERE "
                                           "LI.LIQUIDATION_ID = %1")
                                .arg(id)),
              QStringLiteral("5201|5201|5201|%1|O").arg(compte));
}

TEST_F(Liquidation, TheProcurementCountersFollowAnInternalSplitOnly) {
    BaseLiquidations().Execute("UPDATE ETABLISSEMENTS SET EPCP = 'O' WHERE ETABLISSEMENT_ID = '0750001A'");
    BaseLiquidations().Execute("INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, "
                               "CATEGORIE) VALUES (5201, '0750001A', 'FOUR1', 'Fournitures', 'F')");
    BaseLiquidations().Execute("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, "
                               "LIBELLE, PREDEFINI) VALUES (5201, '0750001A', 'MAPA', 'Marché adapté', 'O')");
    BaseLiquidations().Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, "
                               "RUBRIQUE_MARCHE_ID, PROCEDURE_ACHAT_ID) VALUES (5201, '0750001A', 5201, 5201)");
    dm.reset();
    dm = std::make_unique<TdmLiquidations>(*state->dm, state->Context());
    ASSERT_TRUE(dm->EtablissementEPCP());
    auto cumul = [](const char* colonne) {
        return ScalaireMontant(
            QStringLiteral("SELECT %1 FROM NOMENCLATURES_MARCHES WHERE NOMENCLATURE_MARCHE_ID = 5201")
                .arg(QString::fromLatin1(colonne)));
    };
    TAffectationMarche split;
    TLigneAffectationMarche& m = split.Ajouter();
    m.SetNomenclatureMarcheId(5201);
    m.SetRubriqueMarcheId(5201);
    m.SetProcedureAchatId(5201);
    m.SetEPCP(QStringLiteral("O"));
    m.SetMontant(Montant("60"));

    TObjLiquidation interne(*dm);
    AjouterLigne(*lignes, kLigneA, Montant("60"));
    Renseigner(interne, *lignes, -1, QStringLiteral("T"), Montant("60"), kAlpha, QStringLiteral("I"),
               QStringLiteral("REF"), -1, QStringLiteral("O"), &split);
    const std::int64_t id = creer(interne);
    EXPECT_EQ(cumul("LIQUIDE_EPCP"), Montant("60"));
    EXPECT_EQ(cumul("LIQUIDE_NON_PREVU"), Currency());

    // Made from an expense paid before authorisation: its own entry, no counter moved.
    TObjLiquidation dao(*dm);
    Renseigner(dao, *lignes, -1, QStringLiteral("T"), Montant("60"), kAlpha, QStringLiteral("D"),
               QStringLiteral("REF"), -1, QStringLiteral("O"), &split);
    creer(dao);
    EXPECT_EQ(cumul("LIQUIDE_EPCP"), Montant("60"));
    EXPECT_EQ(ScalaireEntier("SELECT COUNT(*) FROM LIQUIDATION_SUR_MARCHE WHERE NOMENCLATURE_MARCHE_ID = 5201"), 2);

    // Deleting the internal one takes its amount back off the counter.
    {
        TransactionGuard t(*state->dm, true);
        dm->SupprimerLiquidation(id);
        t.Commit();
    }
    EXPECT_EQ(cumul("LIQUIDE_EPCP"), Currency());
    EXPECT_EQ(ScalaireEntier("SELECT COUNT(*) FROM LIQUIDATION_SUR_MARCHE WHERE NOMENCLATURE_MARCHE_ID = 5201"), 1);
}

TEST_F(Liquidation, TwoUsersSavingAtOnceGetDistinctNumbersThroughTheRetry) {
    // The first user has written number 1 and not committed yet; the second reads the same highest
    // number, waits on the key, meets the duplicate once the first commits, and saves again as 2.
    TObjLiquidation premier(*dm);
    AjouterLigne(*lignes, kLigneC, Montant("10"));
    Renseigner(premier, *lignes, -1, QStringLiteral("T"), Montant("10"));
    state->dm->StartTrans(true);
    premier.Inserer();
    ASSERT_EQ(premier.Numero(), 1);

    ResultatSauvegarde second;
    int numeroSecond = 0;
    std::thread autre([&] {
        ProgramState etat;
        TdmLiquidations dm2(*etat.dm, etat.Context());
        TImputationList lignes2(etat.dm->MyConnection());
        AjouterLigne(lignes2, kLigneC, Montant("20"));
        TObjLiquidation o(dm2);
        Renseigner(o, lignes2, -1, QStringLiteral("T"), Montant("20"));
        std::int64_t cree = -1;
        second = dm2.Enregistrer(o, true, cree);
        numeroSecond = o.Numero();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    state->dm->CommitTrans();
    autre.join();
    EXPECT_EQ(second.issue, IssueSauvegarde::Sauvee) << second.message.toStdString();
    EXPECT_EQ(numeroSecond, 2);
    EXPECT_EQ(ScalaireTexte("SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = "
                            "'0750001A'"),
              QStringLiteral("1,2"));
}
