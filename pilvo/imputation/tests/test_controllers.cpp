// What each controller lists and refuses: the services of each document kind (only the general and
// catering services for an expense paid before authorisation and a liquidation without commitment,
// the series' for a supply order, the commitment's for a liquidation on it), the exclusion of the
// activities already used, the accounts compatible with the choice, the budget line of a choice.
#include <gtest/gtest.h>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "imputation_fixture.h"
#include "pilvo/imputation/headless_group.h"
#include "pilvo/imputation/line_entry.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::imputation;

using namespace qor;
using namespace qor::pilvo;

namespace {

Currency E(long long unites) { return Currency::fromUnits(unites); }

class Controleurs : public ::testing::Test {
  protected:
    std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    ScriptedMessageDialog boite;
    ScopedMessageDialog installe{boite};
    TGroupeSansFenetre groupe{4};
    TGrilleSansFenetre grille;
    Currency montant;
    std::unique_ptr<TImputationList> l;
    std::unique_ptr<TSaisieLigneImputation> s;
    void SetUp() override { imputation_test::CreerBudget(*c); }

    void ouvrir(unsigned char genre, int restrictionService = 0) {
        s.reset();
        l = std::make_unique<TImputationList>(*c);
        l->SetTypeDocument(genre);
        l->serieId = 1;
        l->engagementId = 900;
        ContexteSaisieLigne ctx;
        ctx.etablissementId = budget_test::kEtab;
        ctx.restrictionServiceId = restrictionService;
        s = NouvelleSaisie(*c, ctx, *l);
        groupe.SetNombreLignes(s->AvecCompte() ? 4 : 3);
        s->LireMontant = [this] { return montant; };
        s->EcrireMontant = [this](Currency m) { montant = m; };
        s->Brancher(groupe, &grille);
        s->Ouvrir(TSaisieLigneImputation::mdCreation, 0);
    }
    void choisir(int ligne, const char* code) {
        if (ligne > 0) groupe.Entrer(ligne);
        ASSERT_TRUE(groupe.Choisir(ligne, QString::fromUtf8(code)))
            << code << " not among " << groupe.Codes(ligne).join(",").toStdString();
    }
};

TEST_F(Controleurs, ServicesOfferedByDocumentKind) {
    struct Cas {
        unsigned char genre;
        int restriction;
        QStringList attendus;
    } cas[] = {
        {4, 0, {"AP", "EXT", "INV", "SOR", "SRH"}},  // every expense service with a budget line
        {4, 7, {"SOR"}},                              // a restricted user
        {7, 7, {"AP", "SOR", "SRH"}},                 // general and catering only, restrictions not applied
        {6, 0, {"AP", "SOR", "SRH"}},                 // a liquidation without commitment likewise
        {8, 0, {"AP", "SRH"}},                        // the commitment's services
        {3, 0, {"AP", "SOR"}},                        // the series' services
    };
    for (const Cas& k : cas) {
        ouvrir(k.genre, k.restriction);
        EXPECT_EQ(groupe.Codes(0), k.attendus) << "kind " << int(k.genre);
    }
}

TEST_F(Controleurs, ChoiceGivesTheSmallestBudgetLineId) {
    TImputationEngagControler ctl(*c);
    TReferenceDatas r;
    r.Service.Id = 10;
    r.Domaine.Id = 100;
    r.Activite.Id = 200;
    // Lines 1, 2 and 30 share AP/PEDA/13LAB; the index by account would give 30 (no account) first.
    EXPECT_EQ(ctl.GetImputationId(r), 1);
    EXPECT_EQ(ctl.Travail().ImputationId, 1);
    r.Activite.Id = 202;
    EXPECT_EQ(ctl.GetImputationId(r), -1);
    // A service without budget lines has nothing available, without error.
    r.Service.Id = 999;
    EXPECT_EQ(ctl.GetDisponible(rtService, r), Currency());
}

TEST_F(Controleurs, CommitmentSecondLineKeepsTheServiceAndExcludesUsedActivities) {
    ouvrir(4);
    choisir(0, "AP");
    EXPECT_EQ(groupe.Montant(0), E(9000));
    choisir(1, "PEDA");
    EXPECT_EQ(groupe.Montant(1), E(635));
    groupe.Entrer(2);
    EXPECT_EQ(groupe.Codes(2), (QStringList{"12SOR", "12VOY", "13LAB"}));
    choisir(2, "13LAB");
    // Another service restarts the domain and activity.
    choisir(0, "SOR");
    EXPECT_EQ(groupe.Selection(1), -1);
    EXPECT_TRUE(groupe.Codes(1).isEmpty());
    choisir(0, "AP");
    choisir(1, "PEDA");
    choisir(2, "13LAB");
    montant = E(100);
    s->Appliquer();

    // The second line: only the first line's service, not to be changed; the domain of the line
    // posted just before; the activity of the first line is not offered again.
    EXPECT_EQ(groupe.Codes(0), QStringList{"AP"});
    EXPECT_FALSE(groupe.LigneActive(0));
    EXPECT_EQ(groupe.GetId(1), 100);
    groupe.Entrer(2);
    EXPECT_EQ(groupe.Codes(2), (QStringList{"12SOR", "12VOY"}));
    choisir(2, "12SOR");
    montant = E(50);
    s->Valider();

    // Modifying the 13LAB line offers its own activity again, not the other line's.
    s->Ouvrir(TSaisieLigneImputation::mdModification, 1);
    EXPECT_EQ(l->GetLigne(1).codeActivite, "13LAB");
    groupe.Entrer(2);
    EXPECT_EQ(groupe.Codes(2), (QStringList{"12VOY", "13LAB"}));
}

// The dialog reads what it offers once while it is open (lists, credits, availability), so that
// posting a line reads nothing but its budget line; another user's change shows at its next opening.
TEST_F(Controleurs, WhatTheDialogOffersIsReadOnceWhileItIsOpenAndAgainAtItsNextOpening) {
    ouvrir(4);
    choisir(0, "AP");
    choisir(1, "PEDA");
    EXPECT_EQ(groupe.Montant(1), E(635));
    c->Execute("UPDATE IMPUTATIONS SET BUDGETISE = BUDGETISE + 100 WHERE IMPUTATION_ID = 30");
    choisir(1, "PEDA");
    EXPECT_EQ(groupe.Montant(1), E(635));
    s->Annuler();
    s->Ouvrir(TSaisieLigneImputation::mdCreation, 0);
    choisir(0, "AP");
    choisir(1, "PEDA");
    EXPECT_EQ(groupe.Montant(1), E(735));
}

TEST_F(Controleurs, MissingChoicesAreNamedAndAChoiceWithoutBudgetLineStaysOpen) {
    struct Cas {
        unsigned char genre;
        std::vector<const char*> codes;
        const char* message;
    } cas[] = {
        {4, {}, "Le Service est vide"},
        {4, {"AP"}, "Le Domaine est vide"},
        {4, {"AP", "PEDA"}, "L'activité est vide"},
        {7, {"AP", "PEDA", "13LAB"}, "Le compte est vide"},
        {6, {"AP", "PEDA"}, "L'activité est vide"},
    };
    for (const Cas& k : cas) {
        ouvrir(k.genre);
        for (std::size_t i = 0; i < k.codes.size(); ++i) choisir(static_cast<int>(i), k.codes[i]);
        montant = E(10);
        try {
            s->Valider();
            ADD_FAILURE() << k.message << " not raised";
        } catch (const EQorError& e) {
            EXPECT_STREQ(e.what(), k.message);
        }
        EXPECT_EQ(l->GetLigne(0).Etat(), isDeleted);
    }
    // A supply order keeps the domain and activity when the service changes; SOR has no line on
    // PEDA/12SOR: no budget line, the post stops without a word and nothing is stored.
    ouvrir(3);
    choisir(0, "AP");
    choisir(1, "PEDA");
    choisir(2, "12SOR");
    choisir(0, "SOR");
    EXPECT_EQ(groupe.GetId(1), 100);
    EXPECT_EQ(groupe.GetId(2), 203);
    montant = E(10);
    boite.Clear();
    EXPECT_THROW(s->Valider(), EArretSilencieux);
    EXPECT_TRUE(boite.Messages().empty());
    EXPECT_EQ(l->GetLigne(0).Etat(), isDeleted);
    EXPECT_EQ(l->GetLigne(0).Montant(), Currency());
}

TEST_F(Controleurs, AccountsFollowTheServiceTypeAndTheCompatibility) {
    TImputationDAOControler ctl(*c);
    ctl.etablissementId = budget_test::kEtab;
    ctl.SetGroupCombobox(&groupe);
    ctl.LoadCompatibility();
    struct Cas {
        const char* typeService;
        TReferenceTypes renseignes;
        const char *domaine, *activite;
        QStringList attendus;
    } cas[] = {
        {"G", {rtService, rtDomaine, rtActivite}, "PEDA", "13LAB", {"6011", "6068"}},         // prefix 60
        {"G", {rtService, rtDomaine, rtActivite}, "PEDA", "12SOR", {"6011", "6068", "6588"}}, // no row: all
        {"G", {rtService, rtDomaine}, "RESTO", "", {"6011", "6588"}},                         // the domain's
        {"G", {rtService, rtActivite}, "", "0CINT", {"6588"}},                                // the activity's
        {"Z", {rtService, rtDomaine, rtActivite}, "PEDA", "12SOR", {"2184"}},                 // capital only
    };
    for (const Cas& k : cas) {
        ctl.typeService = k.typeService;
        ctl.OnBeforeFillCombobox = [&](TReferenceType, TReferenceDatas& r, int&) {
            r.Renseignes = k.renseignes;
            r.Domaine.Code = k.domaine;
            r.Activite.Code = k.activite;
        };
        ctl.FillComptes();
        EXPECT_EQ(groupe.Codes(3), k.attendus) << k.typeService << " " << k.domaine << "/" << k.activite;
    }
    auto& table = TableCompatibilite::Instance();
    EXPECT_EQ(table.ComptesPourDomaine("ABSENT"), 0);
    EXPECT_TRUE(table.Resultat().isEmpty());
    EXPECT_EQ(table.ComptesPourDomaine(" RESTO "), 2);
    EXPECT_EQ(table.Resultat(), (QStringList{"6011", "6588"}));
}

TEST_F(Controleurs, DocumentAccountAndActivityNarrowEachOther) {
    // A DAO on account 6588 (internal charges): only the internal-charges activities.
    ouvrir(7);
    l->servicePreselectionneId = 11;
    l->comptePreselectionneId = 6588;
    l->codeComptePreselectionne = "6588";
    choisir(0, "SRH");
    choisir(1, "RESTO");
    groupe.Entrer(2);
    EXPECT_EQ(groupe.Codes(2), QStringList{"0CINT"});

    // Liquidations: an internal-charges activity takes 6588 alone; the catering service's foodstuffs
    // 6011 alone; any other activity never 6588.
    struct Cas {
        unsigned char genre;
        const char *service, *domaine, *activite;
        QStringList attendus;
    } cas[] = {
        {8, "SRH", "RESTO", "0CINT", {"6588"}},
        {6, "SRH", "RESTO", "0DENR", {"6011"}},
        {6, "AP", "PEDA", "12SOR", {"6011", "6068"}},
    };
    for (const Cas& k : cas) {
        ouvrir(k.genre);
        choisir(0, k.service);
        choisir(1, k.domaine);
        choisir(2, k.activite);
        groupe.Entrer(3);
        EXPECT_EQ(groupe.Codes(3), k.attendus) << k.activite;
    }
}

TEST_F(Controleurs, LiquidationOnACommitmentOffersItsLinesAndEnablesStepByStep) {
    ouvrir(8);
    // The first line starts from the service alone.
    EXPECT_TRUE(groupe.LigneActive(0));
    EXPECT_FALSE(groupe.LigneActive(1));
    EXPECT_FALSE(groupe.LigneActive(2));
    EXPECT_FALSE(groupe.LigneActive(3));
    choisir(0, "AP");
    EXPECT_TRUE(groupe.LigneActive(1));
    EXPECT_FALSE(groupe.LigneActive(2));
    EXPECT_FALSE(groupe.LigneActive(3));
    groupe.Entrer(1);
    EXPECT_EQ(groupe.Codes(1), (QStringList{"PEDA", "RESTO"}));  // the commitment's domains
    choisir(1, "PEDA");
    EXPECT_TRUE(groupe.LigneActive(2));
    EXPECT_FALSE(groupe.LigneActive(3));
    groupe.Entrer(2);
    EXPECT_EQ(groupe.Codes(2), (QStringList{"0CINT", "13LAB"}));  // the commitment's activities
    choisir(2, "13LAB");
    EXPECT_TRUE(groupe.LigneActive(3));
    // The grid opened on this liquidation lists the commitment's lines only.
    s->OuvrirGrille();
    EXPECT_TRUE(grille.Restrictions().count(rgLiqEngagement));
    EXPECT_EQ(grille.EngagementId(), 900);
}

}  // namespace
