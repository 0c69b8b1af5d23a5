/*
 * Holds the table of the program's actions and works out which of them, and which submenus, are
 * shown and enabled. The table is built once, on first use, and gives the menu paths and tool-bar
 * places as well. A menu context is first flattened into plain inputs; a one-shot computation then
 * starts from everything allowed and applies its rules in sequence, later ones overriding earlier
 * ones. Submenu states are derived last from the final action states. Names tie the table, the
 * rules and the results together, so a renamed action must be renamed in all of them.
 */
#include "pilvo/shell/main_actions.h"

#include <algorithm>

namespace qor::pilvo {

namespace menus {
// The paths below are built from this one, and constants of one source file are initialised in the
// order they are written, so it has to stay first.
const QString kComptabilite = QStringLiteral("&Comptabilité Budgétaire");
const QString kDepenses = kComptabilite + QStringLiteral(" > &Dépenses");
const QString kCommandePublique = kComptabilite + QStringLiteral(" > &Budget > &Commande Publique (EPA)");
const QString kReaffectations = kDepenses + QStringLiteral(" > Réaffe&ctations de marché");
// This path must be spelled exactly like the one assembled step by step in build(), ampersands
// included. Menus are told apart by their text alone, so a single different character would create
// a second "&Produits scolaires" branch beside the first.
const QString kImpressions =
    kComptabilite + QStringLiteral(" > &Budget > D&ocuments > &Produits scolaires > Impressions");
const QString kLiquidationsExternes = kDepenses + QStringLiteral(" > &Liquidations > &Externes");
const QString kDocumentationPdf = QStringLiteral("&Aide > Documentation PDF");
}  // namespace menus

namespace {

using namespace menus;

// Categories the state rules act on. Which actions bear them is this program's choice: creating the
// budget (its reception), modifying it (decisions), reading it, and the day-to-day documents charged
// to it.
const char* const kCB = "Comptabilité budgétaire";
const char* const kCreation = "CREATION BUDGET";
const char* const kModif = "MODIF BUDGET";
const char* const kVisu = "VISU BUDGET";
const char* const kUtil = "UTIL BUDGET";
// No rule switches this category as a whole: the actions bearing it are handled by name in
// etatBudget(), which is why a new one needs its own line there.
const char* const kEpcp = "EPCP";

QString sub(const QString& top, const char* path) { return top + QStringLiteral(" > ") + QString::fromUtf8(path); }

// Lets each action be written as one call. The order of the calls is the order of the table, and
// through MenuPaths() that of the submenus. A button number is at this stage only a rank, 0
// meaning no button; build() turns it into a place once the table is complete.
struct B {
    std::vector<ActionDef>& v;
    std::set<QString>& separators;
    void operator()(const char* name, const char* category, const QString& menu, const char* caption,
                    const char* shortcut = "", int button = 0, bool separator = false, const char* rights = "") {
        ActionDef d;
        d.name = QString::fromUtf8(name);
        d.category = QString::fromUtf8(category);
        d.menu = menu;
        d.caption = QString::fromUtf8(caption);
        d.shortcut = QString::fromUtf8(shortcut);
        d.button = button;
        if (separator) separators.insert(d.name);
        d.rightsName = QString::fromUtf8(rights);
        v.push_back(d);
    }
};

struct Built {
    std::vector<ActionDef> actions;
    ToolBarLayout toolBar;
};

// Fills the table first and only then adds hints, commands, documents and tool-bar places, since
// those passes look actions up in the finished list.
Built build() {
    std::vector<ActionDef> v;
    std::set<QString> separators;
    B a{v, separators};
    const QString CB = kComptabilite;
    const QString ref = sub(CB, "Ré&férences"), bud = sub(CB, "&Budget");
    const QString modif = sub(bud, "&Modification du budget...");
    const QString docs = sub(bud, "D&ocuments"), scol = sub(docs, "&Produits scolaires");
    const QString dep = kDepenses, appro = sub(dep, "&Approvisionnements");
    const QString liq = sub(dep, "&Liquidations"), dao = sub(dep, "&Dépenses Avant Ordo."),
                  depDocs = sub(dep, "D&ocuments");
    const QString rec = sub(CB, "&Recettes"), recInt = sub(rec, "Recettes &internes"),
                  recExt = sub(rec, "Recettes &externes"), mem = sub(rec, "&Mémoires"), recDocs = sub(rec, "&Documents");
    const QString reimp = sub(CB, "Réim&putations");

    a("ActionServices", kCB, ref, "&Services...", "Ctrl+I", 3, true);
    a("ActionDomaines", kCB, ref, "&Domaines...", "Ctrl+N", 4);
    a("ActionActivites", kCB, ref, "&Activites...", "Ctrl+C", 5);
    a("ActionComptes", kCB, ref, "&Plan Comptable...", "Ctrl+O", 6);
    a("ActionModesPaiement", kCB, ref, "&Modes de paiement...");
    a("ActionRubriqueMarche", kEpcp, ref, "&Rubriques de Marchés...");
    a("ActionProcAchat", kCB, ref, "&Procédures d'achat");
    a("ActionBudgetInitialReception", kCreation, bud, "&Réception...");
    a("ActionDOSaisie", kModif, sub(modif, "&Décisions de l'ordonnateur"), "&Saisie...");
    a("ActionDOGestion", kModif, sub(modif, "&Décisions de l'ordonnateur"), "&Gestion...");
    a("ActionDBMSaisie", kModif, sub(modif, "&D.B.M."), "&Saisie...");
    a("ActionDBMGestion", kModif, sub(modif, "&D.B.M."), "&Gestion...");
    a("ActionFondsSaisie", kModif, sub(modif, "&D.B.M."), "&Fonds de Roulement...");
    a("ActionDBMHisto", kModif, modif, "&Historique");
    a("ActionVisuBudget", kVisu, bud, "&Visualisation du budget...", "Ctrl+B", 7, true);
    a("ActionBudgetDocEtats", kVisu, docs, "&Etats du budget...");
    a("ActionSuiviSRH", kVisu, scol, "&Suivi du SRH");
    a("ActionImpCalculSRH", kVisu, kImpressions, "Calcul détaillé du SRH");
    a("ActionEvolRecettes", kVisu, kImpressions, "Evolution des recettes");
    a("ActionVarCredNou", kVisu, kImpressions, "Variation du Crédit Nourriture");
    a("ActionBudgetDocHistoriques", kVisu, docs, "&Historiques...");
    a("ActionEtatModifications", kVisu, docs, "Etat des &modifications...");
    a("ActionSaisieEPCP", kEpcp, kCommandePublique, "&Saisie...");
    a("ActionValidationEPCP", kEpcp, kCommandePublique, "&Validation...");
    a("ActionDocumentsEPCP", kEpcp, kCommandePublique, "&Documents...");

    a("ActionFournisseurs", kCB, dep, "&Fournisseurs...", "Ctrl+F", 8, true);
    a("ActionApproReception", kUtil, sub(appro, "&Approvisionnements anticipés"), "&Réception");
    a("ActionApproEnAttente", kUtil, sub(appro, "&Approvisionnements anticipés"), "A&pprovisionnements en attente");
    a("ActionApproArticles", kUtil, sub(appro, "Approvisionnements de l'année"), "&Articles...");
    a("ActionApproSaisie", kUtil, sub(appro, "Approvisionnements de l'année"), "&Saisie...", "Ctrl+A", 9);
    a("ActionApproDocuments", kUtil, sub(appro, "Approvisionnements de l'année"), "&Documents...");
    a("ActionEngagements", kUtil, dep, "&Engagements...", "Ctrl+E", 10);
    a("ActionLiquidations", kUtil, liq, "&Internes...", "Ctrl+L", 11);
    a("ActionRecepLiqExt", kUtil, kLiquidationsExternes, "&Réception");
    a("ActionLiqExtAttente", kUtil, kLiquidationsExternes, "En &Attente");
    a("ActionLiqExtourne", kUtil, liq, "Sur mandats d'extourne...");
    a("ActionReceptionDAO", kUtil, dao, "&Réception...");
    a("ActionDAOenAttente", kUtil, dao, "&Dépenses en attente...");
    a("ActionDocumentDAO", kUtil, dao, "D&ocuments...");
    a("ActionReversementSaisie", kUtil, dep, "&Reversement...");
    a("ActionReafEPCPSaisie", kEpcp, kReaffectations, "&Saisie...");
    a("ActionReafEPCPDocs", kEpcp, kReaffectations, "&Documents...");
    a("ActionDepDocSituation", kUtil, depDocs, "&Situation des Dépenses Engagées...", "Ctrl+D", 13, true);
    a("ActionDepDocMandat", kUtil, depDocs, "&Mandatement...");
    a("ActionReversementDocuments", kUtil, depDocs, "&Ordres reversement...");
    a("ActionDepDocHistoMandats", kUtil, depDocs, "&Historique des mandats...");
    a("ActionDepDocHistoReversements", kUtil, depDocs, "Historique des &reversements...");
    a("ActionDepDocOpParCompte", kUtil, depDocs, "&Cumul des opérations par compte...");

    a("ActionOrdreRecette", kUtil, recInt, "&Liquidations de recette...", "Ctrl+R", 12);
    a("ActionReductionRecette", kUtil, recInt, "&Annulation-réduction de recette...");
    a("ActionRecettesExtourne", kUtil, recInt, "&Sur recettes d'extourne...");
    a("ActionRecExtReception", kUtil, recExt, "&Réception");
    a("ActionRecExtEnAttente", kUtil, recExt, "Recettes externes en &attente");
    a("ActionRecExtTransfert", kUtil, recExt, "&Transfert");
    a("ActionClients", kUtil, mem, "&Clients...");
    a("ActionPrestations", kUtil, mem, "&Prestations...");
    a("ActionMemoires", kUtil, mem, "&Mémoires...");
    a("ActionRectificatifs", kUtil, mem, "&Rectificatifs...");
    a("ActionHistoriqueMemoires", kUtil, mem, "&Historique... ");
    a("ActionTransfertMemoires", kUtil, mem, "&Transfert... ");
    a("ActionRecDocSituation", kUtil, recDocs, "&Situation des recettes...", "Ctrl+S", 14);
    a("ActionBordereauxRecette", kUtil, recDocs, "&Ordres de recettes...");
    a("ActionBordereauxReduction", kUtil, recDocs, "Ordres de &réduction de recettes...");
    a("ActionRecDocHistoRecettes", kUtil, recDocs, "&Historique des recettes...");
    a("ActionRecDocHistoReductions", kUtil, recDocs, "H&istorique des réductions de recettes...");
    a("ActionRecDocCumul", kUtil, recDocs, "&Cumul des opérations par compte...");

    a("ActionSaisieReimputations", kUtil, reimp, "&Saisie...");
    a("ActionValidationReimputations", kUtil, reimp, "Validation des réimputations budgétaires");
    a("ActionDocumentsReimputations", kUtil, sub(reimp, "Documents"), "Certificats de réimputation ");
    // The last argument names the action whose access level this one borrows, so a profile that
    // refuses the certificates also hides their history.
    a("ActionHistoriqueDesReimputations", kUtil, sub(reimp, "Documents"), "Historique des reimputations", "", 0,
      false, "ActionDocumentsReimputations");
    a("ActionRejetsReception", kCB, sub(CB, "Re&jets"), "&Réception...");
    a("ActionRejetsDocument", kCB, sub(CB, "Re&jets"), "&Documents...");
    a("ActionExtourneReception", kCB, sub(CB, "&Extourne"), "&Réception...");
    a("ActionExtourneHistorique", kCB, sub(CB, "&Extourne"), "&Historique...");
    a("ActionTransfertEcritures", kCB, CB, "&Transfert des écritures...");
    a("ActionConfigImprimante", kCB, CB, "&Configurer l'imprimante...");
    a("ActionSelectionnerEtablissement", kCB, CB, "&Sélectionner un établissement...", "Ctrl+T", 1);
    a("ActionActualiserMenus", kCB, CB, "&Actualiser Menus");
    a("ActionQuitter", kCB, CB, "&Quitter");

    const QString aff = QStringLiteral("Aff&ichage");
    a("ActionAfficherBarreOutils", "Affichage", aff, "Barre d'outils");
    a("ActionAfficherBarreEtat", "Affichage", aff, "Barre d'état");
    const QString par = QStringLiteral("&Paramètres");
    a("ActionParamApplication", "Paramètres", par, "&Application...");
    a("ActionParamEtablissement", "Paramètres", par, "&Etablissement/Budget Annexe...", "Ctrl+M", 2);
    a("ActionParamAppro", "Paramètres", par, "A&pprovisionnement...");
    const QString fen = QStringLiteral("&Fenêtre");
    a("ActionCascade", "Fenêtre", fen, "&Cascade");
    a("ActionMosaiqueHorizontale", "Fenêtre", fen, "Mosaïque &horizontale");
    a("ActionMosaiqueVerticale", "Fenêtre", fen, "Mosaïque &verticale");
    a("ActionToutReduire", "Fenêtre", fen, "&Tout réduire");
    a("ActionToutReorganiser", "Fenêtre", fen, "Tout &réorganiser");
    a("mnuRubriquesAide", "Aide", QStringLiteral("&Aide"), "&Rubriques d'aide");
    a("ActionAidePDF", "Aide", kDocumentationPdf, "Aide en ligne");
    a("ActionManuelPDF", "Aide", kDocumentationPdf, "Manuel utilisateur");
    a("ActionAPropos", "Aide", QStringLiteral("&Aide"), "&A propos...");
    // With an empty menu path the action appears in no submenu and is left out of the submenu
    // states; its shortcut is what reaches it.
    a("ActionAide", "Aide", QString(), "", "F1");

    // The four list buttons of the tool bar open the windows of menu actions, at their levels.
    a("ActionListeMandats", kUtil, QString(), "Liste des mandats", "Ctrl+K", 15, true, "ActionDepDocMandat");
    a("ActionListeReversements", kUtil, QString(), "Liste des ordres de reversements", "Ctrl+U", 16, false,
      "ActionReversementDocuments");
    a("ActionListeRecettes", kUtil, QString(), "Liste des ordres de recettes", "Ctrl+W", 17, false,
      "ActionBordereauxRecette");
    a("ActionListeRedRecettes", kUtil, QString(), "Liste des ordres de réductions de recettes", "Ctrl+Y", 18, false,
      "ActionBordereauxReduction");
    // What the status bar says of an action while the mouse rests on it; the others say their caption.
    const std::map<QString, QString> conseils = {
        {QStringLiteral("ActionRecepLiqExt"), QStringLiteral("Réception des liquidations externes")},
        {QStringLiteral("ActionLiqExtAttente"), QStringLiteral("Liquidations externes en attente de confirmation")},
        {QStringLiteral("ActionReceptionDAO"), QStringLiteral("Réception des Dépenses avant Ordonnancement")},
        {QStringLiteral("ActionDAOenAttente"),
         QStringLiteral("Traitement des Dépenses Avant Ordonnancement en attente de validation")},
        {QStringLiteral("ActionDocumentDAO"), QStringLiteral("Edition des documents des Dépenses Avant Ordonnancement")},
        {QStringLiteral("ActionReafEPCPSaisie"), QStringLiteral("Saisie des réaffectations de marché")},
        {QStringLiteral("ActionReafEPCPDocs"), QStringLiteral("Documents relatifs aux réaffectations de marché")},
        {QStringLiteral("ActionDepDocOpParCompte"), QStringLiteral("Cumul des opérations par compte")},
        {QStringLiteral("ActionTransfertMemoires"), QStringLiteral("Transfert des mémoires vers le module Encaissements")},
        {QStringLiteral("ActionRecDocCumul"), QStringLiteral("Edition du cumul des opérations par compte")},
        {QStringLiteral("ActionRejetsReception"), QStringLiteral("Réception des rejets du comptable")},
        {QStringLiteral("ActionRejetsDocument"), QStringLiteral("Edition des Documents des rejets du comptable")},
        {QStringLiteral("ActionExtourneReception"), QStringLiteral("Réception des extournes")},
        {QStringLiteral("ActionExtourneHistorique"), QStringLiteral("Edition de l'historique de l'extourne")},
    };
    for (auto& d : v)
        if (const auto it = conseils.find(d.name); it != conseils.end()) d.hint = it->second;
    // Help on the main window itself: F1 with no child window, and every top-level menu.
    for (auto& d : v)
        if (d.name == QLatin1String("ActionAide")) d.helpContext = 4;
    for (auto& d : v) {
        // The command also matters to the menu rules: an action with one is exempt from the test
        // of whether its window exists.
        d.command = d.name == QLatin1String("mnuRubriquesAide") ? FrameCommand::Help : StandardFrameCommand(d.name);
        if (d.name == QLatin1String("ActionAidePDF")) d.document = QStringLiteral("pilvo.pdf");
        if (d.name == QLatin1String("ActionManuelPDF")) d.document = QStringLiteral("manuelpilvo.pdf");
    }
    // Buttons numbered in their order become places on the tool bar, each group's separator taking a
    // place of its own before it.
    std::vector<ActionDef*> buttons;
    // These pointers aim into v, so no action may be added from here on: growing the vector would
    // move its elements. Renumbering through them changes v itself, which is then copied into the
    // result.
    for (auto& d : v)
        if (d.button > 0) buttons.push_back(&d);
    std::sort(buttons.begin(), buttons.end(), [](const ActionDef* x, const ActionDef* y) { return x->button < y->button; });
    ToolBarLayout layout;
    // Ranks 1 and 2 keep places 1 and 2. Rank 3 opens a group, so its separator takes place 3 and
    // the button place 4. With 18 buttons and 5 separators the last button, rank 18, ends at place
    // 23.
    for (ActionDef* d : buttons) {
        if (separators.count(d->name)) layout.separators << ++layout.places;
        d->button = ++layout.places;
    }
    return {v, layout};
}

// The table is built at the first call and kept until the program ends, so references and pointers
// into it, such as those FindAction() returns, stay valid.
const Built& built() {
    static const Built b = build();
    return b;
}

// Serves for one calculation. It keeps only a reference to the inputs, which must therefore
// outlive it, and gathers the states in its own result.
class Computation {
  public:
    explicit Computation(const MenuInputs& in) : in_(in) {}

    // The order of the steps is part of the rules. Hiding clears both flags, so a step that shows
    // an action again leaves it greyed. A new rule that hides or greys an action belongs before
    // parents(), otherwise the submenus would not reflect it.
    MenuResult run() {
        // 1. Everything enabled and visible; the printer set-up is never offered.
        for (const auto& d : MainActions()) st(d.name) = ActionState{};
        hide("ActionConfigImprimante");
        // 2. The lines the profile does not grant are hidden. The tool-bar lists follow the line whose
        // level they borrow: a button that opens its window at level 0 (closed at once) is not offered.
        for (const auto& d : MainActions())
            if (in_.lignesNonAccordees.count(d.name) || in_.lignesNonAccordees.count(d.Rights())) hide(d.name);
        // 3. Budget state.
        etatBudget();
        // 4, 5. Receptions awaiting confirmation.
        if (!in_.daoEnAttente) st("ActionDAOenAttente").enabled = false;
        // Greyed rather than hidden, so the entry keeps its place. This only switches off: an
        // action the profile refused stays hidden when something is waiting.
        if (!in_.liqExtEnAttente) st("ActionLiqExtAttente").enabled = false;
        // The budgetary validation runs only while a budgetary re-imputation waits for its number.
        if (!in_.reimputationsSansNumero) st("ActionValidationReimputations").enabled = false;
        // 6. Reversal of the previous year's items only for an establishment that paid ahead.
        const bool payeEnAvance = in_.paiementExAnt == QLatin1String("E");
        if (!payeEnAvance) {
            st("ActionExtourneReception").enabled = false;
            st("ActionExtourneHistorique").enabled = false;
        }
        // 7, 8. External revenues.
        {
            // All four conditions are needed. The level is asked for through NiveauAction(), so
            // without an access function it is fmNone and the reception is hidden.
            const bool recExt = mode("ActionRecExtReception") == fmReadWrite && in_.typeStructure == 3 &&
                                in_.activiteCodeAnnexe == QLatin1String("FC") && in_.exerciceCourant;
            if (!recExt) hide("ActionRecExtReception");
            hide("ActionRecExtTransfert");
            // In the current exercise only visibility is restored. An action hidden earlier by the
            // profile has also lost its enabled flag, so it comes back greyed.
            if (!in_.exerciceCourant) hide("ActionRecExtEnAttente");
            else st("ActionRecExtEnAttente").visible = true;
        }
        // 9. A zone without external documents nor reversals.
        if (in_.codeMetropole == QLatin1Char('E'))
            for (const char* n : {"ActionRecepLiqExt", "ActionLiqExtAttente", "ActionLiqExtourne", "ActionRecettesExtourne",
                                  "ActionExtourneReception", "ActionExtourneHistorique", "ActionRecExtReception",
                                  "ActionRecExtEnAttente", "ActionRecExtTransfert"})
                hide(n);
        // 10.
        hide("ActionToutReorganiser");
        // 11. Reversal items exist only in the current exercise of an establishment that paid ahead.
        if (!in_.exerciceCourant || !payeEnAvance)
            for (const char* n : {"ActionLiqExtourne", "ActionRecettesExtourne", "ActionExtourneReception",
                                  "ActionExtourneHistorique"})
                hide(n);
        // 12.
        {
            // Runs after the rules that may have hidden or greyed the reception, and only takes
            // away: a level below read-write greys an entry that was still usable.
            ActionState& s = st("ActionExtourneReception");
            if (s.visible && s.enabled && mode("ActionExtourneReception") != fmReadWrite) s.enabled = false;
        }
        // 13. Anticipated supply orders of the previous year.
        if (!in_.exerciceCourant || in_.approAnticipes) {
            // Two cases: outside the current exercise, or with approAnticipes set, both entries
            // go. With only approRecus set, the reception goes and the list of waiting orders
            // stays.
            hide("ActionApproReception");
            hide("ActionApproEnAttente");
        } else if (in_.approRecus) {
            hide("ActionApproReception");
        }
        // 16. PDF documentation.
        const bool pdf = in_.lecteurPdf;
        // Combined with the present state, so that a profile refusal is not undone. The entry
        // needs a PDF reader and the file itself; pilvo.pdf missing greys this entry but not the
        // manual.
        st("ActionAidePDF").enabled = st("ActionAidePDF").enabled && pdf && exists(QStringLiteral("pilvo.pdf"));
        st("ActionManuelPDF").enabled =
            st("ActionManuelPDF").enabled && pdf && exists(QStringLiteral("manuelpilvo.pdf"));
        // 17. The reversal entries keep their place, greyed when a rule above took them away.
        st("ActionLiqExtourne").visible = true;
        // Has to follow the steps that hide these two entries, or they would disappear again. It
        // also applies to entries hidden by the profile; they are then seen but cannot be used.
        st("ActionRecettesExtourne").visible = true;
        // A window that does not exist in this build cannot open: the action keeps its place, disabled.
        for (const auto& d : MainActions())
            if (in_.available && !in_.available(d.name) && !kFrameCommands().count(d.name) &&
                d.command == FrameCommand::None)
                st(d.name).enabled = false;
        // 14, 15. Submenus follow their items; then the fixed ones.
        parents();
        // Written after parents(), which would otherwise overwrite it with the state of the two
        // external entries. Those entries keep their own states in the result and still count for
        // the submenus above this one.
        r_.menus[kLiquidationsExternes] = ActionState{false, false};
        // Only the enabled flag is replaced; visibility remains as parents() found it. With a
        // reader but neither file present, the submenu opens on two greyed entries.
        r_.menus[kDocumentationPdf].enabled = pdf;
        return r_;
    }

    // Actions that open no window of their own and so must not be greyed when the availability
    // function does not know them. An action whose command is set in the table is exempt in the
    // same way, without being listed here.
    static const std::set<QString>& kFrameCommands() {
        static const std::set<QString> s = {
            QStringLiteral("ActionSelectionnerEtablissement"), QStringLiteral("ActionActualiserMenus"),
            QStringLiteral("ActionQuitter"),        QStringLiteral("ActionAfficherBarreOutils"),
            QStringLiteral("ActionAfficherBarreEtat"), QStringLiteral("ActionCascade"),
            QStringLiteral("ActionMosaiqueHorizontale"), QStringLiteral("ActionMosaiqueVerticale"),
            QStringLiteral("ActionToutReduire"),    QStringLiteral("ActionToutReorganiser"),
            QStringLiteral("ActionAide"),           QStringLiteral("ActionAidePDF"),
            QStringLiteral("ActionManuelPDF"),      QStringLiteral("ActionAPropos"),
            QStringLiteral("ActionConfigImprimante")};
        return s;
    }

  private:
    const MenuInputs& in_;
    MenuResult r_;

    // Indexing creates a missing entry. A misspelled name therefore raises no error: it adds an
    // extra entry to the result and leaves the intended action untouched.
    ActionState& st(const QString& name) { return r_.actions[name]; }
    ActionState& st(const char* name) { return r_.actions[QString::fromUtf8(name)]; }
    // Clears enabled as well as visible. The steps that later make an entry visible again count on
    // this to have it greyed.
    void hide(const QString& name) { st(name) = ActionState{false, false}; }
    void hide(const char* name) { hide(QString::fromUtf8(name)); }
    TFormMode mode(const char* name) { return NiveauAction(QString::fromUtf8(name), in_.accessMode); }
    // Without a lookup function a document counts as absent, so the PDF entries are greyed.
    bool exists(const QString& file) const { return in_.documentExists && in_.documentExists(file); }
    // Matches the menu itself or anything below it. The separator is part of the test so that
    // "&Budget" covers "&Budget > D&ocuments" but would not cover a neighbour named "&Budget
    // annexe".
    static bool under(const ActionDef& d, const QString& menu) {
        return d.menu == menu || d.menu.startsWith(menu + QStringLiteral(" > "));
    }
    // The category is compared as Latin-1 while the table was decoded from UTF-8. The two agree
    // for plain ASCII names such as those passed here; an accented one like kCB would match
    // nothing.
    void disableCategory(const char* category) {
        for (const auto& d : MainActions())
            if (d.category == QLatin1String(category)) st(d.name).enabled = false;
    }

    // Applies the rules that depend on the budget, the procurement forecast and the catering
    // service. An initial budget exists when its operation is not -1. Most steps only take away,
    // but the last one sets the reception afresh, so it must stay at the end.
    void etatBudget() {
        const bool budget = in_.operationBudgetInitial != -1;
        const bool srh = in_.srhId > 0;
        // 2. Procurement headings only for an establishment that follows a procurement forecast.
        if (!in_.epcp) hide("ActionRubriqueMarche");
        // 3. The procurement forecast and its reassignments.
        for (const char* n : {"ActionSaisieEPCP", "ActionValidationEPCP", "ActionDocumentsEPCP", "ActionReafEPCPSaisie",
                              "ActionReafEPCPDocs"}) {
            // Not following the forecast removes the entry altogether; following it without an
            // initial budget only greys it.
            if (!in_.epcp) hide(n);
            else if (!budget) st(n).enabled = false;
        }
        // The documents need a validated version, whereas entry and validation stay open, since
        // they are the way to obtain one.
        if (in_.epcp && !in_.epcpValidee) st("ActionDocumentsEPCP").enabled = false;
        // 4. An establishment following the forecast without a validated version has no expense function
        // but its suppliers.
        if (in_.epcp && !in_.epcpValidee)
            for (const auto& d : MainActions())
                if (under(d, kDepenses) && d.name != QLatin1String("ActionFournisseurs")) st(d.name).enabled = false;
        if (!budget) {
            // 5. Without an initial budget nothing that reads or changes it.
            for (const char* c : {kModif, kVisu, kUtil}) disableCategory(c);
            // Named separately because its category is not among the three just disabled.
            st("ActionRubriqueMarche").enabled = false;
        } else if (in_.budgetProvisoire) {
            // 6. A provisional budget is not modified; an executory one is not created again. The
            // documents charged to a provisional budget stay available.
            disableCategory(kModif);
        } else {
            // Reached with an executory budget. The reception is the only action of this category,
            // and the step on budget lines below decides its state again: it stays off when lines
            // exist, but is reopened when there are none.
            disableCategory(kCreation);
        }
        // 7. The catering service's follow-up and prints.
        if (!srh)
            for (const char* n : {"ActionImpCalculSRH", "ActionEvolRecettes", "ActionVarCredNou", "ActionSuiviSRH"})
                hide(n);
        // 8. The budget can be received while there is no budget line, or while it is provisional.
        if (in_.existeImputations) {
            // With budget lines present, reception means replacing a provisional budget. An
            // executory budget, or lines without an initial budget, leaves it greyed. Testing
            // visibility keeps a profile refusal in force.
            ActionState& s = st("ActionBudgetInitialReception");
            s.enabled = s.visible && in_.budgetProvisoire && budget;
        } else {
            // With no budget line the reception is offered whatever the earlier steps decided,
            // unless the profile hid it. Everything that modifies, reads or charges the budget is
            // greyed at the same time, even if an initial budget operation exists.
            ActionState& s = st("ActionBudgetInitialReception");
            s.enabled = s.visible;
            for (const char* c : {kModif, kVisu, kUtil}) disableCategory(c);
        }
    }

    // Derives each submenu from the actions at any depth below it, so a parent is shown as soon as
    // one distant entry is. It needs the final action states and replaces whatever was recorded
    // for a submenu before.
    void parents() {
        for (const QString& p : MenuPaths()) {
            bool anyVisible = false, anyEnabled = false;
            for (const auto& d : MainActions()) {
                if (d.menu.isEmpty() || !under(d, p)) continue;
                const ActionState& s = st(d.name);
                anyVisible = anyVisible || s.visible;
                // A hidden action does not count even if its enabled flag is set, so a submenu is
                // not opened for an entry nobody can see.
                anyEnabled = anyEnabled || (s.visible && s.enabled);
            }
            r_.menus[p] = ActionState{anyVisible, anyEnabled};
        }
    }
};

}  // namespace

const std::vector<ActionDef>& MainActions() { return built().actions; }

const ToolBarLayout& ToolBarPlaces() { return built().toolBar; }

// Compares the exact, case-sensitive name and returns null for an unknown one; the pointer belongs
// to the shared table and must not be deleted.
const ActionDef* FindAction(const QString& name) {
    for (const auto& d : MainActions())
        if (d.name == name) return &d;
    return nullptr;
}

// Lists each submenu path once, in order of first appearance, with a parent before its children.
// "&Comptabilité Budgétaire > Ré&férences" gives "&Comptabilité Budgétaire", then the full path.
const std::vector<QString>& MenuPaths() {
    static const std::vector<QString> paths = [] {
        std::vector<QString> v;
        for (const auto& d : MainActions()) {
            if (d.menu.isEmpty()) continue;
            // The separator must be the same as in sub(), under() and the path constants. A menu
            // caption containing it would be cut into two levels.
            const QStringList parts = d.menu.split(QStringLiteral(" > "));
            for (int i = 1; i <= parts.size(); ++i) {
                const QString p = QStringList(parts.mid(0, i)).join(QStringLiteral(" > "));
                if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
            }
        }
        return v;
    }();
    return paths;
}

// Asks for the level under the name whose rights the action uses. A name that is not in the table
// is passed on unchanged, and a missing access function gives fmNone instead of a failed call.
TFormMode NiveauAction(const QString& actionName, const std::function<TFormMode(const QString&)>& accessMode) {
    const ActionDef* d = FindAction(actionName);
    if (!accessMode) return fmNone;
    return accessMode(d ? d->Rights() : actionName);
}

// The temporary object refers to the caller's inputs only while this line runs; the result is
// returned by value and keeps no link to them.
MenuResult ComputeMenus(const MenuInputs& in) { return Computation(in).run(); }

// Translates the context's named states into typed fields, so that the rules above do not depend
// on how the states are stored. The state names are plain text and must match those under which
// the context holds them.
MenuInputs MenuInputsFrom(const MenuContext& c) {
    MenuInputs in;
    in.accessMode = c.accessMode;
    in.available = c.available;
    in.documentExists = c.documentExists;
    in.lecteurPdf = c.pdfReader;
    // The lines the profile refuses, by name and by the name whose level an action borrows.
    if (c.granted)
        for (const auto& d : MainActions()) {
            // Both names are recorded because the rules test both. Without a function for granted
            // lines this loop is skipped, and no action is hidden on account of the profile.
            if (!c.granted(d.name)) in.lignesNonAccordees.insert(d.name);
            if (!c.granted(d.Rights())) in.lignesNonAccordees.insert(d.Rights());
        }
    in.typeStructure = c.session.typeStructure;
    in.exerciceCourant = c.session.exerciceCourant;
    // The value already in the field is passed as the fallback, so the defaults stay defined in
    // one place, the input structure.
    in.operationBudgetInitial = c.StateInt(QStringLiteral("OperationBudgetInitial"), in.operationBudgetInitial);
    in.budgetProvisoire = c.StateBool(QStringLiteral("BudgetProvisoire"), in.budgetProvisoire);
    in.existeImputations = c.StateBool(QStringLiteral("ExisteImputations"), in.existeImputations);
    in.srhId = c.StateInt(QStringLiteral("SrhId"), in.srhId);
    in.epcp = c.StateBool(QStringLiteral("Epcp"), in.epcp);
    in.epcpValidee = c.StateBool(QStringLiteral("EpcpValidee"), in.epcpValidee);
    in.daoEnAttente = c.StateBool(QStringLiteral("DaoEnAttente"), in.daoEnAttente);
    in.liqExtEnAttente = c.StateBool(QStringLiteral("LiqExtEnAttente"), in.liqExtEnAttente);
    in.paiementExAnt = c.State(QStringLiteral("PaiementExAnt")).toString();
    in.activiteCodeAnnexe = c.State(QStringLiteral("ActiviteCodeAnnexe")).toString();
    const QString code = c.State(QStringLiteral("CodeMetropole")).toString();
    // Only the first character counts. The test for empty text is needed because an empty string
    // has no character 0; the field then keeps its default.
    if (!code.isEmpty()) in.codeMetropole = code.at(0);
    in.approAnticipes = c.StateBool(QStringLiteral("ApproAnticipes"), in.approAnticipes);
    in.approRecus = c.StateBool(QStringLiteral("ApproRecus"), in.approRecus);
    in.reimputationsSansNumero = c.StateBool(QStringLiteral("ReimputationsSansNumero"), in.reimputationsSansNumero);
    return in;
}

// Runs the full calculation but passes on just the validation of re-imputations and the submenu
// that holds it, leaving the other states out of the answer. The submenus above that one are not
// included either.
MenuState OuvertureComptabilite(const MenuContext& context) {
    const MenuResult r = ComputeMenus(MenuInputsFrom(context));
    const QString action = QStringLiteral("ActionValidationReimputations");
    MenuState s;
    // The lookup throws if the name is absent. It is present because the calculation starts by
    // giving each action of the table a state.
    s.actions[action] = r.actions.at(action);
    const ActionDef* d = FindAction(action);
    if (d && r.menus.count(d->menu)) s.menus[d->menu] = r.menus.at(d->menu);
    return s;
}

// Returns the complete picture, with all action and submenu states, computed afresh from the
// context at each call; nothing is remembered from one call to the next but the action table and
// its paths.
MenuState PilvoMenuRules(const MenuContext& context) {
    const MenuResult r = ComputeMenus(MenuInputsFrom(context));
    MenuState s;
    s.actions = r.actions;
    s.menus = r.menus;
    return s;
}

}  // namespace qor::pilvo
