// The line entries of the four document kinds, driven as a user drives their dialogs (a headless
// combo group): a line within credit is taken quietly; a line over the restricted service's credits,
// the domain's or the budget line's availability gets the line warning, and the document's check
// refuses it, or questions a SPECIAL user; the controller's events in their order; the states the
// document savers read (new line counted removed until posted, posted lines modified, Cancel takes
// the unposted line out).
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


struct Choix {
    const char* service;
    const char* domaine;
    const char* activite;
    const char* compte;  // nullptr for the kinds without account
    long long montant;
};

class Saisie : public ::testing::Test {
  protected:
    std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    ScriptedMessageDialog boite;
    ScopedMessageDialog installe{boite};
    TGroupeSansFenetre groupe{4};
    TGrilleSansFenetre grille;
    Currency montant;
    void SetUp() override { imputation_test::CreerBudget(*c); }

    std::unique_ptr<TImputationList> liste(unsigned char genre) {
        auto l = std::make_unique<TImputationList>(*c);
        l->SetTypeDocument(genre);
        l->serieId = 1;
        l->engagementId = 900;
        return l;
    }
    std::unique_ptr<TSaisieLigneImputation> saisie(TImputationList& l, int restrictionService = 0) {
        ContexteSaisieLigne ctx;
        ctx.etablissementId = budget_test::kEtab;
        ctx.restrictionServiceId = restrictionService;
        auto s = NouvelleSaisie(*c, ctx, l);
        groupe.SetNombreLignes(s->AvecCompte() ? 4 : 3);
        s->LireMontant = [this] { return montant; };
        s->EcrireMontant = [this](Currency m) { montant = m; };
        s->Brancher(groupe, &grille);
        return s;
    }
    // Chooses service, domain, activity (and account) as the user does: entering each row, then
    // picking the code; stops at the first null code.
    void choisir(const Choix& x) {
        const char* codes[] = {x.service, x.domaine, x.activite, x.compte};
        for (int i = 0; i < groupe.NombreLignes() && codes[i]; ++i) {
            if (i > 0) groupe.Entrer(i);
            ASSERT_TRUE(groupe.Choisir(i, QString::fromUtf8(codes[i])))
                << "row " << i << " has no " << codes[i] << " among " << groupe.Codes(i).join(",").toStdString();
        }
        montant = E(x.montant);
    }
    QStringList textes() const {
        QStringList t;
        for (const auto& m : boite.Messages()) t << m.text;
        return t;
    }
};

// ---- the table of cases, per document kind ----

struct Cas {
    unsigned char genre;
    int restrictionService;
    Choix choix;
    bool special;
    int reponse;             // the SPECIAL user's answer to the document's question
    const char* messageLigne;  // nullptr: the line is taken without a word
    bool refuse;             // the document's check refuses the save
    const char* messageDocument;
};

TEST_F(Saisie, EachKindChecksItsLineLevelByLevel) {
    const char* domaineAP = "Vous n'êtes pas autorisé à dépasser le crédit Disponible du domaine AP - PEDA";
    const char* ligneSOR = "Vous n'êtes pas autorisé à dépasser le crédit disponible de la ligne budgétaire AP - PEDA - 12SOR";
    const char* serviceSOR = "Vous n'êtes pas autorisé à dépasser le crédit disponible du service SOR";
    const char* question = "Avertissement : Dépassement du crédit Disponible du domaine AP - PEDA\n"
                           "Montant du dépassement : 65.00";
    const char* dom = "Vous n'êtes pas autorisé à dépasser le crédit disponible du domaine.";
    const char* svc = "Vous n'êtes pas autorisé à dépasser le crédit disponible du service.";
    std::vector<Cas> cas;
    for (unsigned char genre : {4, 7, 6, 3}) {
        const bool compte = genre == 7 || genre == 6;
        const char* c6068 = compte ? "6068" : nullptr;
        // A DAO line is not limited by the user's restrictions; the others see SOR alone.
        const int restreint = 7;
        cas.push_back({genre, 0, {"AP", "PEDA", "13LAB", c6068, 600}, false, 0, nullptr, false, nullptr});
        cas.push_back({genre, 0, {"AP", "PEDA", "13LAB", c6068, 635}, false, 0, nullptr, false, nullptr});
        cas.push_back({genre, 0, {"AP", "PEDA", "12SOR", c6068, 400}, false, 0, dom, true, ligneSOR});
        cas.push_back({genre, 0, {"AP", "PEDA", "13LAB", c6068, 700}, false, 0, dom, true, domaineAP});
        cas.push_back({genre, restreint, {"SOR", "PEDA", "13LAB", c6068, 150}, false, 0, svc, true, serviceSOR});
        cas.push_back({genre, 0, {"AP", "PEDA", "13LAB", c6068, 700}, true, mrOk, nullptr, false, question});
        cas.push_back({genre, 0, {"AP", "PEDA", "13LAB", c6068, 700}, true, mrCancel, nullptr, true, question});
    }
    for (const Cas& k : cas) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(k.genre) << " " << k.choix.service << "/" << k.choix.activite
                                        << " " << k.choix.montant << (k.special ? " SPECIAL" : ""));
        boite.Clear();
        auto l = liste(k.genre);
        TImputationList precedentes(*c);
        l->lignesPrecedentes = &precedentes;
        l->utilisateurSpecial = k.special;
        auto s = saisie(*l, k.restrictionService);
        ASSERT_TRUE(s->Ouvrir(TSaisieLigneImputation::mdCreation, 0));
        choisir(k.choix);
        if (HasFatalFailure()) return;
        s->Valider();
        ASSERT_EQ(l->Count(), 1);
        const TUneLigneImputation& x = l->GetLigne(0);
        EXPECT_EQ(x.Montant(), E(k.choix.montant));
        EXPECT_EQ(x.Etat(), isModified);
        EXPECT_EQ(x.codeService, QString::fromUtf8(k.choix.service));
        if (k.messageLigne) {
            ASSERT_EQ(boite.Messages().size(), 1u);
            EXPECT_EQ(boite.Last().text, QString::fromUtf8(k.messageLigne));
        } else {
            EXPECT_TRUE(boite.Messages().empty()) << textes().join("|").toStdString();
        }
        boite.Clear();
        if (k.special) boite.QueueAnswer(k.reponse);
        EXPECT_EQ(l->ControleDepassement(), k.refuse);
        if (k.messageDocument) {
            ASSERT_FALSE(boite.Messages().empty());
            EXPECT_EQ(boite.Messages().front().text, QString::fromUtf8(k.messageDocument));
        } else {
            EXPECT_TRUE(boite.Messages().empty()) << textes().join("|").toStdString();
        }
    }
}

// ---- the controller's events as an owner sees them ----

TEST_F(Saisie, EventsComeInTheTemplatesOrder) {
    TImputationEngagControler ctl(*c);
    ctl.etablissementId = budget_test::kEtab;
    ctl.SetGroupCombobox(&groupe);
    std::vector<std::string> vu;
    const auto note = [&](const char* nom) {
        return [&vu, nom](TCustomRecetteControler&, TReferenceDatas&, int&) { vu.push_back(nom); };
    };
    ctl.OnBeforeInsert = note("BeforeInsert");
    ctl.OnBeforeEdit = note("BeforeEdit");
    ctl.OnAfterEdit = note("AfterEdit");
    ctl.OnBeforeRead = note("BeforeRead");
    ctl.OnReadExternalData = note("ReadExternalData");
    ctl.OnBeforePost = note("BeforePost");
    ctl.OnAfterPost = note("AfterPost");

    ctl.Insert();
    EXPECT_EQ(ctl.mode, TCustomRecetteControler::mdCreation);
    EXPECT_EQ(vu, (std::vector<std::string>{"BeforeInsert", "BeforeRead", "ReadExternalData"}));
    vu.clear();
    ctl.Edit();
    EXPECT_EQ(ctl.mode, TCustomRecetteControler::mdModification);
    EXPECT_EQ(vu, (std::vector<std::string>{"BeforeEdit", "BeforeRead", "ReadExternalData", "AfterEdit"}));
    vu.clear();
    // The post reads the choice and its budget line before the owner's check.
    ctl.OnBeforePost = [&](TCustomRecetteControler&, TReferenceDatas& r, int&) {
        vu.push_back("BeforePost");
        EXPECT_EQ(r.ImputationId, -1);
    };
    ctl.Post();
    EXPECT_EQ(vu, (std::vector<std::string>{"BeforePost", "AfterPost"}));
    vu.clear();
    // An owner's check that raises stops the sequence: nothing is stored.
    ctl.OnBeforePost = [&](TCustomRecetteControler&, TReferenceDatas&, int&) {
        vu.push_back("BeforePost");
        throw EQorError("refus");
    };
    EXPECT_THROW(ctl.Post(), EQorError);
    EXPECT_EQ(vu, (std::vector<std::string>{"BeforePost"}));
    // A group given up keeps no hook to the controller.
    ctl.SetGroupCombobox(nullptr);
    EXPECT_FALSE(groupe.OnComboboxSelectItem);
    EXPECT_FALSE(groupe.OnComboboxEnter);
}

TEST_F(Saisie, RowPickedInTheGridFillsTheCombosAndKeepsTheMode) {
    auto l = liste(4);
    auto s = saisie(*l);
    s->Ouvrir(TSaisieLigneImputation::mdCreation, 0);
    s->ChoisirDansGrille(3, 10, 100, 203);
    EXPECT_EQ(s->Controleur().mode, TCustomRecetteControler::mdCreation);
    EXPECT_EQ(groupe.GetId(0), 10);
    EXPECT_EQ(groupe.GetId(1), 100);
    EXPECT_EQ(groupe.GetId(2), 203);
    EXPECT_EQ(groupe.Montant(2), E(300));
    montant = E(20);
    s->Valider();
    EXPECT_EQ(l->GetLigne(0).ImputationId(), 3);
    EXPECT_EQ(l->GetLigne(0).codeActivite, "12SOR");
    EXPECT_EQ(l->GetLigne(0).Etat(), isModified);
}

TEST_F(Saisie, DialogEntryFollowsTheSameOrderWithItsFills) {
    auto l = liste(7);
    auto s = saisie(*l);
    std::vector<EvenementControleur> vu;
    s->Controleur().OnTrace = [&](EvenementControleur e) { vu.push_back(e); };
    using Ev = EvenementControleur;
    s->Ouvrir(TSaisieLigneImputation::mdCreation, 0);
    // The DAO's first line: the services and the accounts are listed, each fill between its events.
    EXPECT_EQ(vu, (std::vector<Ev>{Ev::BeforeInsert, Ev::BeforeRead, Ev::ReadExternalData, Ev::BeforeFillCombobox,
                                  Ev::AfterFillCombobox, Ev::BeforeFillCombobox, Ev::AfterFillCombobox}));
    choisir({"AP", "PEDA", "13LAB", "6068", 10});
    vu.clear();
    s->Valider();
    EXPECT_EQ(vu, (std::vector<Ev>{Ev::BeforePost, Ev::AfterPost}));
    vu.clear();
    s->Ouvrir(TSaisieLigneImputation::mdModification, 0);
    EXPECT_EQ(vu.front(), Ev::BeforeEdit);
    EXPECT_EQ(vu.back(), Ev::AfterEdit);
    EXPECT_EQ(vu[1], Ev::BeforeRead);
    EXPECT_EQ(vu[2], Ev::ReadExternalData);
}

// ---- the states of the lines ----

TEST_F(Saisie, LineStatesThroughCreatePostApplyAndCancel) {
    auto l = liste(4);
    auto s = saisie(*l);
    s->Ouvrir(TSaisieLigneImputation::mdCreation, 0);
    ASSERT_EQ(l->Count(), 1);
    EXPECT_EQ(l->GetLigne(0).Etat(), isDeleted);  // counted removed until posted

    // A refused amount stores nothing and keeps the line.
    choisir({"AP", "PEDA", "13LAB", nullptr, 0});
    try {
        s->Valider();
        ADD_FAILURE() << "an amount of 0 was taken";
    } catch (const EQorError& e) {
        EXPECT_STREQ(e.what(), "Le montant doit être supérieur à 0.");
    }
    EXPECT_EQ(l->GetLigne(0).Etat(), isDeleted);
    EXPECT_EQ(l->GetLigne(0).ImputationId(), -1);

    montant = E(100);
    s->Appliquer();  // the first line posted, a second one started
    ASSERT_EQ(l->Count(), 2);
    EXPECT_EQ(l->GetLigne(0).Etat(), isModified);
    EXPECT_EQ(l->GetLigne(0).ImputationId(), 1);  // the smallest id of AP/PEDA/13LAB
    EXPECT_EQ(l->GetLigne(0).Disponible(), E(1335 - 100));
    EXPECT_EQ(l->GetLigne(1).Etat(), isDeleted);
    EXPECT_EQ(s->Index(), 1);

    s->Annuler();  // only the new empty line goes
    ASSERT_EQ(l->Count(), 1);
    EXPECT_EQ(l->GetLigne(0).Etat(), isModified);
    EXPECT_EQ(s->Index(), 0);

    // Cancelling a modification keeps the line as it was.
    s->Ouvrir(TSaisieLigneImputation::mdModification, 0);
    s->Annuler();
    ASSERT_EQ(l->Count(), 1);
    EXPECT_EQ(l->GetLigne(0).Montant(), E(100));
}

TEST_F(Saisie, NewLineStartsOnWhatTheDocumentStillHasToSplit) {
    struct K {
        long long document, dejaSaisi, attendu;
    } cas[] = {{1000, 600, 400}, {1000, 1000, 0}, {1000, 1200, 0}, {0, 600, 0}};
    for (const K& k : cas) {
        auto l = liste(4);
        l->montantDocument = E(k.document);
        auto& x = l->AddLigne();
        x.SetServiceId(10);
        x.SetMontant(E(k.dejaSaisi));
        auto s = saisie(*l);
        s->Ouvrir(TSaisieLigneImputation::mdCreation, 1);
        EXPECT_EQ(montant, E(k.attendu)) << k.document << " / " << k.dejaSaisi;
    }
}

TEST_F(Saisie, NextPostsAndStopsOnTheLastLine) {
    auto l = liste(4);
    auto s = saisie(*l);
    s->Ouvrir(TSaisieLigneImputation::mdCreation, 0);
    choisir({"AP", "PEDA", "13LAB", nullptr, 100});
    s->Appliquer();
    groupe.Entrer(2);
    ASSERT_TRUE(groupe.Choisir(2, "12SOR"));
    montant = E(50);
    s->Valider();
    // Sorted by domain then activity: 12SOR before 13LAB.
    ASSERT_EQ(l->Count(), 2);
    EXPECT_EQ(l->GetLigne(0).codeActivite, "12SOR");
    EXPECT_EQ(s->Index(), 0);  // the index follows the posted line

    s->Ouvrir(TSaisieLigneImputation::mdModification, 0);
    EXPECT_TRUE(s->Affichage().suivantVisible);
    EXPECT_TRUE(s->Affichage().suivantActif);
    montant = E(60);
    s->Suivant();
    EXPECT_EQ(s->Index(), 1);
    EXPECT_EQ(l->GetLigne(0).Montant(), E(60));
    EXPECT_FALSE(s->Affichage().suivantActif);
    montant = E(90);
    s->Suivant();  // on the last line: posted, stays there
    EXPECT_EQ(s->Index(), 1);
    EXPECT_EQ(l->GetLigne(1).Montant(), E(90));
    EXPECT_FALSE(s->Affichage().suivantActif);
}

TEST_F(Saisie, ModesShowTheirCaptionsAndOtherModesOpenNothing) {
    auto l = liste(4);
    auto s = saisie(*l);
    EXPECT_FALSE(s->Ouvrir(3, 0));
    EXPECT_FALSE(s->Ouvrir(-1, 0));
    EXPECT_EQ(l->Count(), 0);
    s->Ouvrir(TSaisieLigneImputation::mdCreation, 0);
    EXPECT_EQ(s->Affichage().titre, "Création d'une ligne d'imputation budgétaire");
    EXPECT_TRUE(s->Affichage().appliquerVisible);
    EXPECT_FALSE(s->Affichage().okParDefaut);
    choisir({"AP", "PEDA", "13LAB", nullptr, 100});
    s->Valider();
    s->Ouvrir(TSaisieLigneImputation::mdVisualisation, 0);
    EXPECT_EQ(s->Affichage().titre, "Visualisation de la ligne d'imputation budgétaire");
    EXPECT_EQ(s->Affichage().libelleAnnuler, "Fermer");
    EXPECT_FALSE(s->Affichage().montantActif);
    EXPECT_FALSE(groupe.Actif());
    // The line is shown, with the amounts of its levels.
    EXPECT_EQ(groupe.GetId(0), 10);
    EXPECT_EQ(groupe.GetId(1), 100);
    EXPECT_EQ(groupe.GetId(2), 200);
    EXPECT_EQ(groupe.Montant(2), E(1335));
    EXPECT_EQ(montant, E(100));
    s->Ouvrir(TSaisieLigneImputation::mdModification, 0);
    EXPECT_EQ(s->Affichage().titre, "Modification de la ligne d'imputation budgétaire");
    EXPECT_TRUE(s->Affichage().okParDefaut);
    EXPECT_FALSE(s->Affichage().suivantVisible);  // one line only
}

}  // namespace
