// Pilvo's menu computation as a table of situations.
#include <gtest/gtest.h>

#include "pilvo/shell/main_actions.h"
#include "pilvo/shell/pilvo_program.h"

using namespace qor;
using namespace qor::pilvo;

namespace {

// An establishment with an executory initial budget, budget lines, everything granted read-write.
MenuInputs executoire() {
    MenuInputs in;
    in.accessMode = [](const QString&) { return fmReadWrite; };
    in.available = [](const QString&) { return true; };
    in.documentExists = [](const QString&) { return true; };
    in.operationBudgetInitial = 10;
    in.existeImputations = true;
    in.srhId = 4;
    in.daoEnAttente = true;
    in.liqExtEnAttente = true;
    in.paiementExAnt = QStringLiteral("E");
    in.lecteurPdf = true;
    return in;
}

struct Expect {
    const char* action;
    bool visible;
    bool enabled;
};

void check(const char* situation, const MenuInputs& in, std::initializer_list<Expect> expected) {
    const MenuResult r = ComputeMenus(in);
    for (const Expect& e : expected) {
        const auto it = r.actions.find(QString::fromUtf8(e.action));
        ASSERT_NE(it, r.actions.end()) << e.action;
        EXPECT_EQ(it->second.visible, e.visible) << situation << ": " << e.action << " visible";
        EXPECT_EQ(it->second.enabled, e.enabled) << situation << ": " << e.action << " enabled";
    }
}

ActionState menu(const MenuResult& r, const QString& path) { return r.menus.at(path); }

}  // namespace

TEST(PilvoActions, TableHoldsTheCaptionsShortcutsAndToolBarOfTheMainWindow) {
    const ActionDef* e = FindAction(QStringLiteral("ActionEngagements"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->caption, QStringLiteral("&Engagements..."));
    EXPECT_EQ(e->shortcut, QStringLiteral("Ctrl+E"));
    EXPECT_EQ(e->menu, QStringLiteral("&Comptabilité Budgétaire > &Dépenses"));
    EXPECT_EQ(FindAction(QStringLiteral("ActionAide"))->helpContext, 4);
    // The help menu opens the help's index first.
    const ActionDef* index = FindAction(QStringLiteral("mnuRubriquesAide"));
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->menu, QStringLiteral("&Aide"));
    EXPECT_EQ(index->caption, QStringLiteral("&Rubriques d'aide"));
    EXPECT_EQ(index->command, FrameCommand::Help);
    // It opens no window of its own: it stays enabled where no window is built.
    MenuInputs sansFenetres = executoire();
    sansFenetres.available = [](const QString&) { return false; };
    const ActionState aide = ComputeMenus(sansFenetres).actions.at(QStringLiteral("mnuRubriquesAide"));
    EXPECT_TRUE(aide.visible && aide.enabled);
    // The tool bar, left to right, and where its separators fall.
    std::map<int, QString> places;
    for (const auto& d : MainActions()) {
        if (d.button) {
            EXPECT_TRUE(places.insert({d.button, d.name}).second) << d.name.toStdString();
        }
    }
    for (int separator : ToolBarPlaces().separators) EXPECT_TRUE(places.insert({separator, QStringLiteral("|")}).second);
    QStringList order;
    for (const auto& [place, name] : places) {
        EXPECT_LE(place, ToolBarPlaces().places);
        if (name == QLatin1String("|")) order << name;
        else order << (order.isEmpty() || order.last() != QLatin1String("|") ? name : order.takeLast() + name);
    }
    EXPECT_EQ(order.join(QLatin1Char(' ')),
              QStringLiteral("ActionSelectionnerEtablissement ActionParamEtablissement |ActionServices ActionDomaines "
                             "ActionActivites ActionComptes |ActionVisuBudget |ActionFournisseurs ActionApproSaisie "
                             "ActionEngagements ActionLiquidations ActionOrdreRecette |ActionDepDocSituation "
                             "ActionRecDocSituation |ActionListeMandats ActionListeReversements ActionListeRecettes "
                             "ActionListeRedRecettes"));
    // Names are unique: the rights model finds each action by its name.
    std::set<QString> names;
    for (const auto& d : MainActions()) EXPECT_TRUE(names.insert(d.name).second) << d.name.toStdString();
}

TEST(PilvoActions, ActionsCarryTheHintTheStatusBarShows) {
    struct Cas {
        const char* action;
        const char* hint;  // empty: the action says its caption
    } cas[] = {
        {"ActionDAOenAttente", "Traitement des Dépenses Avant Ordonnancement en attente de validation"},
        {"ActionReafEPCPSaisie", "Saisie des réaffectations de marché"},
        {"ActionReafEPCPDocs", "Documents relatifs aux réaffectations de marché"},
        {"ActionTransfertMemoires", "Transfert des mémoires vers le module Encaissements"},
        {"ActionRecDocCumul", "Edition du cumul des opérations par compte"},
        {"ActionDepDocOpParCompte", "Cumul des opérations par compte"},
        {"ActionExtourneHistorique", "Edition de l'historique de l'extourne"},
        {"ActionEngagements", ""},
    };
    for (const Cas& c : cas) {
        const ActionDef* d = FindAction(QString::fromUtf8(c.action));
        ASSERT_NE(d, nullptr) << c.action;
        EXPECT_EQ(d->hint, QString::fromUtf8(c.hint)) << c.action;
    }
}

TEST(PilvoActions, LevelsBorrowedFromOtherActions) {
    auto access = [](const QString& n) {
        if (n == QLatin1String("ActionDepDocMandat")) return fmReadOnly;
        if (n == QLatin1String("ActionDocumentsReimputations")) return fmReadWrite;
        return fmNone;
    };
    EXPECT_EQ(NiveauAction(QStringLiteral("ActionListeMandats"), access), fmReadOnly);
    EXPECT_EQ(NiveauAction(QStringLiteral("ActionHistoriqueDesReimputations"), access), fmReadWrite);
    EXPECT_EQ(NiveauAction(QStringLiteral("ActionListeRecettes"), access), fmNone);
    EXPECT_EQ(NiveauAction(QStringLiteral("ActionDepDocMandat"), access), fmReadOnly);

    // A profile without the mandates line has neither the menu entry nor the tool-bar list.
    MenuInputs in = executoire();
    in.lignesNonAccordees = {QStringLiteral("ActionDepDocMandat")};
    check("mandates not granted", in,
          {{"ActionDepDocMandat", false, false}, {"ActionListeMandats", false, false}, {"ActionListeRecettes", true, true}});
}

TEST(PilvoActions, ProfilesHideWhatTheyDoNotGrant) {
    MenuInputs in = executoire();
    in.lignesNonAccordees = {QStringLiteral("ActionEngagements"), QStringLiteral("ActionRejetsReception"),
                             QStringLiteral("ActionRejetsDocument")};
    const MenuResult r = ComputeMenus(in);
    EXPECT_EQ(r.action(QStringLiteral("ActionEngagements")), (ActionState{false, false}));
    EXPECT_EQ(r.action(QStringLiteral("ActionLiquidations")), (ActionState{true, true}));
    // A submenu with no item left disappears.
    EXPECT_EQ(menu(r, QStringLiteral("&Comptabilité Budgétaire > Re&jets")), (ActionState{false, false}));
    // Frame commands are never menu lines and stay.
    EXPECT_EQ(r.action(QStringLiteral("ActionQuitter")), (ActionState{true, true}));
    EXPECT_EQ(r.action(QStringLiteral("ActionConfigImprimante")), (ActionState{false, false}));
    EXPECT_EQ(r.action(QStringLiteral("ActionToutReorganiser")), (ActionState{false, false}));

    // Reversal reception needs read-write: greyed for a read-only user.
    MenuInputs ro = executoire();
    ro.accessMode = [](const QString& n) {
        return n == QLatin1String("ActionExtourneReception") ? fmReadOnly : fmReadWrite;
    };
    check("read-only reversal reception", ro, {{"ActionExtourneReception", true, false}, {"ActionExtourneHistorique", true, true}});
}

TEST(PilvoActions, BudgetStates) {
    MenuInputs sans = executoire();
    sans.operationBudgetInitial = -1;
    check("no initial budget", sans,
          {{"ActionDBMSaisie", true, false},
           {"ActionVisuBudget", true, false},
           {"ActionEngagements", true, false},
           {"ActionServices", true, true},  // answers with its warning
           {"ActionFournisseurs", true, true},
           {"ActionBudgetInitialReception", true, false}});

    MenuInputs provisoire = executoire();
    provisoire.budgetProvisoire = true;
    check("provisional budget", provisoire,
          {{"ActionDBMSaisie", true, false},
           {"ActionDOSaisie", true, false},
           {"ActionBudgetInitialReception", true, true},
           {"ActionEngagements", true, true},
           {"ActionVisuBudget", true, true}});

    check("executory budget", executoire(),
          {{"ActionDBMSaisie", true, true}, {"ActionBudgetInitialReception", true, false}, {"ActionEngagements", true, true}});

    MenuInputs vide = executoire();
    vide.existeImputations = false;
    check("no budget line at all", vide,
          {{"ActionBudgetInitialReception", true, true}, {"ActionVisuBudget", true, false}, {"ActionDBMGestion", true, false}});

    MenuInputs sansSrh = executoire();
    sansSrh.srhId = -1;
    const MenuResult r = ComputeMenus(sansSrh);
    EXPECT_EQ(r.action(QStringLiteral("ActionSuiviSRH")), (ActionState{false, false}));
    EXPECT_FALSE(menu(r, menus::kImpressions).visible);
    EXPECT_TRUE(menu(ComputeMenus(executoire()), menus::kImpressions).visible);
}

TEST(PilvoActions, ProcurementForecast) {
    MenuInputs sans = executoire();
    const MenuResult r0 = ComputeMenus(sans);
    EXPECT_FALSE(menu(r0, menus::kCommandePublique).visible);
    EXPECT_EQ(r0.action(QStringLiteral("ActionRubriqueMarche")), (ActionState{false, false}));

    MenuInputs nonValidee = executoire();
    nonValidee.epcp = true;
    check("forecast without validated version", nonValidee,
          {{"ActionSaisieEPCP", true, true},
           {"ActionDocumentsEPCP", true, false},
           {"ActionFournisseurs", true, true},
           {"ActionEngagements", true, false},
           {"ActionLiquidations", true, false},
           {"ActionReafEPCPSaisie", true, false},
           {"ActionOrdreRecette", true, true}});

    MenuInputs validee = nonValidee;
    validee.epcpValidee = true;
    check("validated forecast", validee,
          {{"ActionDocumentsEPCP", true, true}, {"ActionEngagements", true, true}, {"ActionReafEPCPSaisie", true, true},
           {"ActionRubriqueMarche", true, true}});

    MenuInputs sansBudget = validee;
    sansBudget.operationBudgetInitial = -1;
    check("forecast without initial budget", sansBudget,
          {{"ActionSaisieEPCP", true, false}, {"ActionReafEPCPDocs", true, false}, {"ActionRubriqueMarche", true, false}});
}

TEST(PilvoActions, ExercisesZonesAndReversals) {
    MenuInputs precedent = executoire();
    precedent.exerciceCourant = false;
    check("previous exercise", precedent,
          {{"ActionLiqExtourne", true, false},  // hidden by the rule, shown again greyed
           {"ActionRecettesExtourne", true, false},
           {"ActionExtourneReception", false, false},
           {"ActionRecExtEnAttente", false, false},
           {"ActionApproReception", false, false},
           {"ActionApproEnAttente", false, false}});

    check("current exercise paid ahead", executoire(),
          {{"ActionLiqExtourne", true, true}, {"ActionExtourneReception", true, true}, {"ActionRecExtEnAttente", true, true},
           {"ActionApproReception", true, true}});

    MenuInputs zoneE = executoire();
    zoneE.codeMetropole = QLatin1Char('E');
    check("zone E", zoneE,
          {{"ActionLiqExtourne", true, false},
           {"ActionRecettesExtourne", true, false},
           {"ActionRecepLiqExt", false, false},
           {"ActionRecExtEnAttente", false, false},
           {"ActionExtourneHistorique", false, false}});

    MenuInputs recus = executoire();
    recus.approRecus = true;
    check("anticipated orders received", recus, {{"ActionApproReception", false, false}, {"ActionApproEnAttente", true, true}});

    MenuInputs attente = executoire();
    attente.daoEnAttente = false;
    check("nothing awaiting", attente,
          {{"ActionDAOenAttente", true, false}, {"ActionLiqExtAttente", true, true},
           {"ActionValidationReimputations", true, false}});
    MenuInputs aValider = executoire();
    aValider.reimputationsSansNumero = true;
    check("budgetary re-imputations to validate", aValider, {{"ActionValidationReimputations", true, true}});
    // The external liquidations submenu is always hidden.
    EXPECT_FALSE(menu(ComputeMenus(executoire()), menus::kLiquidationsExternes).visible);
}

TEST(PilvoActions, ExternalRevenuesOfAnAnnex) {
    MenuInputs annexe = executoire();
    annexe.typeStructure = 3;
    annexe.activiteCodeAnnexe = QStringLiteral("FC");
    check("FC annex", annexe, {{"ActionRecExtReception", true, true}, {"ActionRecExtTransfert", false, false}});
    MenuInputs autre = annexe;
    autre.activiteCodeAnnexe = QStringLiteral("SRH");
    check("other annex", autre, {{"ActionRecExtReception", false, false}});
    MenuInputs lecture = annexe;
    lecture.accessMode = [](const QString&) { return fmReadOnly; };
    check("FC annex read only", lecture, {{"ActionRecExtReception", false, false}});
}

TEST(PilvoActions, DocumentationAndMissingWindows) {
    MenuInputs sansLecteur = executoire();
    sansLecteur.lecteurPdf = false;
    const MenuResult r = ComputeMenus(sansLecteur);
    EXPECT_FALSE(menu(r, menus::kDocumentationPdf).enabled);
    EXPECT_FALSE(r.action(QStringLiteral("ActionAidePDF")).enabled);

    MenuInputs sansManuel = executoire();
    sansManuel.documentExists = [](const QString& f) { return f == QLatin1String("pilvo.pdf"); };
    check("no manual", sansManuel, {{"ActionAidePDF", true, true}, {"ActionManuelPDF", true, false}});

    MenuInputs build = executoire();
    build.available = [](const QString& n) { return n != QLatin1String("ActionEngagements"); };
    check("window not in this build", build, {{"ActionEngagements", true, false}, {"ActionQuitter", true, true}});
}

// Opening the main menu looks again whether a budgetary re-imputation waits for its number: only the
// validation's entry (and its menu) follows, the other entries keep what the last refresh gave them.
TEST(PilvoActions, OpeningTheMainMenuFollowsTheReimputationsWaiting) {
    for (const bool enAttente : {true, false}) {
        MenuContext c;
        c.accessMode = [](const QString&) { return fmReadWrite; };
        c.granted = [](const QString&) { return true; };
        c.state = [enAttente](const QString& q) -> QVariant {
            if (q == QLatin1String("ReimputationsSansNumero")) return enAttente;
            if (q == QLatin1String("OperationBudgetInitial")) return 10;
            if (q == QLatin1String("ExisteImputations")) return true;
            return {};
        };
        const MenuState s = OuvertureComptabilite(c);
        ASSERT_EQ(s.actions.size(), 1u);
        const ActionState& v = s.actions.at(QStringLiteral("ActionValidationReimputations"));
        EXPECT_TRUE(v.visible);
        EXPECT_EQ(v.enabled, enAttente);
        EXPECT_EQ(s.menus.size(), 1u);
    }
    EXPECT_TRUE(Program().menuOpenHooks.count(menus::kComptabilite));
}
