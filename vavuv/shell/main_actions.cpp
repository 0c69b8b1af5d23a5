/*
 * Builds the table of main-window actions once, then computes from it which actions and menus are
 * visible and enabled. VavuvMenuRules gathers the state of the cash office and the machine into an
 * EtatMenus, lets MettreAJourMenus apply the rules, then disables actions with no available window
 * and recomputes the menus. The rules run in a fixed order in which later assignments override
 * earlier ones. Actions are found by name and menus by their full path text, so both spellings act
 * as keys.
 */
#include "vavuv/shell/main_actions.h"

#include <QVariantMap>
#include <set>

namespace qor::vavuv {

namespace {

// Paths are built by joining levels with " > ", and the result is a key in MenuState::menus,
// ampersands included. These constants are initialised in order of definition, so a parent such as
// kEncaissements must stay above the child that uses it.
const QString kEncaissements = kMenuRegies + QStringLiteral(" > &Encaissements");
const QString kCreances = kEncaissements + QStringLiteral(" > &Créances");
const QString kReferences = kMenuRegies + QStringLiteral(" > Ré&férences");
const QString kDecaissements = kMenuRegies + QStringLiteral(" > &Décaissements");
const QString kSituation = kMenuRegies + QStringLiteral(" > &Situation régie");
const QString kHistoriques = kMenuRegies + QStringLiteral(" > &Historiques");
const QString kUtilitaires = QStringLiteral("&Utilitaires");
const QString kParametres = QStringLiteral("&Paramètres");
const QString kAffichage = QStringLiteral("Aff&ichage");
const QString kFenetre = QStringLiteral("&Fenêtre");
const QString kAide = QStringLiteral("&Aide");
const QString kEuro = QStringLiteral("&Euro...");

// The defaults leave an action with no shortcut, no window caption and FrameCommand::None;
// VavuvMenuRules submits such None actions to the availability test. Button, hint and document are
// set afterwards by the few entries that have them.
ActionDef def(const char* name, const QString& category, const QString& menu, const QString& caption,
              const QString& shortcut = {}, const QString& windowCaption = {}, FrameCommand command = FrameCommand::None) {
    ActionDef d;
    d.name = QString::fromLatin1(name);
    d.category = category;
    d.menu = menu;
    d.caption = caption;
    d.shortcut = shortcut;
    d.windowCaption = windowCaption;
    d.command = command;
    d.helpContext = 3;
    return d;
}

// The push order is the menu order. The category matters beyond grouping: entries in REG1 or REG2
// are switched together by MettreAJourMenus, so a new business action placed in another category
// would stay enabled for a closed cash office.
std::vector<ActionDef> build() {
    const QString r1 = kCategorieReg1, r2 = kCategorieReg2;
    std::vector<ActionDef> a;
    a.push_back(def("ActionReceptionHabilitation", r1, kMenuRegies, "&Réception habilitation...", {},
                    "Réception habilitation"));
    a.push_back(def("ActionAgencesBancaires", r1, kReferences, "&Agences bancaires...", {}, "Saisie des Agences Bancaires"));
    a.push_back(def("ActionVillesBancaires", r1, kReferences, "&Villes bancaires...", {}, "Saisie des Villes Bancaires"));
    a.push_back(def("ActionReceptionCreance", r1, kCreances, "&Réception...", {}, "Réception des créances"));
    a.push_back(def("ActionVisuCreances", r1, kCreances, "&Visualisation...", {}, "Créances régisseurs"));
    ActionDef recettes =
        def("ActionRecetteVavuv", r1, kEncaissements, "&Recettes...", "Ctrl+R", "Saisie des recettes régisseur");
    // The tool-bar number is independent of the place in this list: the choice of the cash office,
    // pushed much later, has 1.
    recettes.button = 5;
    a.push_back(recettes);
    a.push_back(def("ActionVersementDeAC", r1, kEncaissements, "Versements de l'agent comptable", {}, "Opérations de régie"));
    ActionDef depenses =
        def("ActionDepensesRegisseurs", r1, kDecaissements, "Dépenses...", "Ctrl+D", "Saisie des dépenses régisseurs");
    depenses.button = 4;
    a.push_back(depenses);
    a.push_back(def("ActionVersementAAC", r1, kDecaissements, "Versements à l'agent comptable", {}, "Opérations de régie"));
    a.push_back(def("ActionMVTInternes", r1, kMenuRegies, "Mouvements internes", {}, "Opérations de régie"));
    ActionDef tableau = def("ActionTableauGeneral", r2, kSituation, "Tableau général", "Ctrl+S", "Tableau général");
    tableau.button = 7;
    a.push_back(tableau);
    a.push_back(def("ActionSituationDispo", r2, kSituation, "Situation disponibilités", {}, "Situation des disponibilités"));
    a.push_back(def("ActionOperationCompte", r2, kSituation, "&Opérations détaillées sur un compte", {},
                    "Opérations détaillées des comptes"));
    a.push_back(def("ActionSituationCaisse", r2, kSituation, "Situation de la caisse", {}, "Situation de la caisse"));
    a.push_back(def("ActionValidJournee", r2, kMenuRegies, "Validation de journée", {}, "Validation de journée"));
    a.push_back(def("ActionJournal", r2, kMenuRegies, "Journal général ...", {}, "Journal général"));
    a.push_back(def("ActionFinPeriode", r2, kMenuRegies, "Fin de période ...", {}, "Fin de période de la régie"));
    a.push_back(def("ActionVisuHistoBordereaux", r2, kHistoriques, "Bordereaux ...", {}, "Historique des bordereaux"));
    a.push_back(def("ActionVoirHistoEncaissements", r2, kHistoriques, "Encaissements", {},
                    "Historiques des encaissements régisseurs"));
    a.push_back(def("ActionJournalDiv", r2, kHistoriques, "Journaux divisionnaires ...", {},
                    "Historique des journaux divisionnaires"));
    a.push_back(def("ActionJournalDivRecap", r2, kHistoriques, "Journaux divisionnaires récapitulatifs ...", {},
                    "Historique des journaux divisionnaires récapitulatifs"));
    a.push_back(def("ActionRelevePeriodique", r2, kHistoriques, "Relevés périodiques ...", {},
                    "Historique des relevés périodiques"));
    a.push_back(def("ActionTransferts", r2, kHistoriques, "Transferts ...", {}, "Historique des transferts"));
    // This action, the menu refresh and the quit belong to REG1 but must survive the switching off
    // of that group; MettreAJourMenus turns them back on by name.
    ActionDef choisir = def("ActionSelectionnerVavuv", r1, kMenuRegies, "Sélectionner une Régie", "Ctrl+T");
    choisir.button = 1;
    a.push_back(choisir);
    a.push_back(def("ActionActualiserMenus", r1, kMenuRegies, "&Actualiser Menus"));
    ActionDef quitter = def("ActionQuitter", r1, kMenuRegies, "&Quitter", {}, {}, FrameCommand::Quit);
    quitter.hint = QStringLiteral("Quitter|Quitter le module Régies");
    a.push_back(quitter);
    // Without a category, so the state of the cash office does not touch it; only the euro mode
    // and the availability test do. Its menu is a top-level one of its own.
    ActionDef euro = def("ActionConvertisseur", {}, kEuro, "&Euro...", "F2");
    a.push_back(euro);
    // Outside REG1 and REG2, yet it follows them: the rule enables or disables it by name, as it
    // does ActionParamVavuv.
    ActionDef saisie = def("ActionDocumentSaisie", QStringLiteral("Utilitaires"), kUtilitaires, "&Documents de saisie...",
                           {}, "Documents de saisie");
    saisie.hint = QStringLiteral("Document de saisie");
    a.push_back(saisie);
    a.push_back(def("ActionParametreAppliVavuv", QStringLiteral("Parametres"), kParametres, "Application...", {},
                    "Paramètres Régies"));
    ActionDef habil = def("ActionParamVavuv", QStringLiteral("Parametres"), kParametres, "Habilitation...", "Ctrl+M",
                          "Paramètres habilitation");
    habil.button = 2;
    a.push_back(habil);
    a.push_back(def("ActionAfficherBarreOutils", QStringLiteral("Affichage"), kAffichage, "Barre d'outils", {}, {},
                    FrameCommand::ToggleToolBar));
    a.push_back(def("ActionAfficherBarreEtat", QStringLiteral("Affichage"), kAffichage, "Barre d'état", {}, {},
                    FrameCommand::ToggleStatusBar));
    a.push_back(def("ActionCascade", {}, kFenetre, "&Cascade", {}, {}, FrameCommand::Cascade));
    a.push_back(def("ActionMosaiqueHorizontale", {}, kFenetre, "Mosaïque &horizontale", {}, {}, FrameCommand::TileHorizontal));
    a.push_back(def("ActionMosaiqueVerticale", {}, kFenetre, "Mosaïque &verticale", {}, {}, FrameCommand::TileVertical));
    a.push_back(def("ActionToutReduire", {}, kFenetre, "&Tout réduire", {}, {}, FrameCommand::MinimizeAll));
    a.push_back(def("ActionToutReorganiser", {}, kFenetre, "Tout &réorganiser", {}, {}, FrameCommand::Arrange));
    a.push_back(def("ActionAide", QStringLiteral("Aide"), kAide, "Rubriques d'aide", "F1", {}, FrameCommand::Help));
    ActionDef aide = def("ActionAidePDF", QStringLiteral("Aide"), kMenuDocumentationPdf, "Aide en ligne", {}, {},
                         FrameCommand::OpenDocument);
    aide.document = kAideEnLigne;
    a.push_back(aide);
    ActionDef manuel = def("ActionManuelPDF", QStringLiteral("Aide"), kMenuDocumentationPdf, "Manuel utilisateur", {}, {},
                           FrameCommand::OpenDocument);
    manuel.document = kManuelUtilisateur;
    a.push_back(manuel);
    a.push_back(def("ActionAPropos", QStringLiteral("Aide"), kAide, "&A propos...", {}, {}, FrameCommand::About));
    // Held by the action list, in no menu.
    a.push_back(def("ActionAfficherOptions", QStringLiteral("Affichage"), {}, "&Options..."));
    return a;
}

// The receipt-side actions, shown for a cash office of type 0 or 2 only.
const std::set<QString>& coteRecettes() {
    // The names must match those in build() letter for letter, because the rule looks them up with
    // operator[], which would silently add an entry for an unknown name.
    static const std::set<QString> s{QStringLiteral("ActionAgencesBancaires"), QStringLiteral("ActionVillesBancaires"),
                                     QStringLiteral("ActionReceptionCreance"), QStringLiteral("ActionVisuCreances"),
                                     QStringLiteral("ActionRecetteVavuv"),     QStringLiteral("ActionVisuHistoBordereaux"),
                                     QStringLiteral("ActionVoirHistoEncaissements")};
    return s;
}

}  // namespace

// Built on the first call and kept for the run, so the returned reference stays valid.
const std::vector<ActionDef>& MainActions() {
    static const std::vector<ActionDef> actions = build();
    return actions;
}

const QStringList& TopMenus() {
    static const QStringList menus{kMenuRegies, kEuro, kUtilitaires, kParametres, kAffichage, kFenetre, kAide};
    return menus;
}

// Starts from everything visible and enabled, then narrows. A closed cash office is tested first
// and wins over its authorisation, so even the reception of an authorisation is disabled there.
// The euro, geographic and PDF rules come after that choice and apply in every case.
MenuState MettreAJourMenus(const EtatMenus& e) {
    MenuState r;
    // 1. Every action visible; 2. the profile hides what it does not grant.
    for (const ActionDef& a : MainActions()) r.actions[a.name] = ActionState{true, true};
    // Names are compared without regard to case, hence the scan instead of a lookup; a name that
    // matches no action changes nothing.
    for (const QString& n : e.nonAccordees)
        for (auto& [name, state] : r.actions)
            if (name.compare(n, Qt::CaseInsensitive) == 0) state.visible = false;
    // Without a callback the answer is read-only, which leaves the actions that require
    // fmReadWrite disabled.
    const auto acces = [&](const char* name) {
        return e.acces ? e.acces(QString::fromLatin1(name)) : fmReadOnly;
    };
    const auto enable = [&](const QString& name, bool on) { r.actions[name].enabled = on; };
    // Switching off disables the whole of both groups first and then restores three actions, so
    // the user of an unusable cash office can still choose another, refresh or quit.
    const auto categories = [&](bool on) {
        for (const ActionDef& a : MainActions())
            if (a.category == kCategorieReg1 || a.category == kCategorieReg2) enable(a.name, on);
        enable(QStringLiteral("ActionParamVavuv"), on);
        enable(QStringLiteral("ActionDocumentSaisie"), on);
        if (!on)
            for (const char* n : {"ActionSelectionnerVavuv", "ActionActualiserMenus", "ActionQuitter"})
                enable(QString::fromLatin1(n), true);
    };
    if (e.cloturee) {
        // 3. A closed cash office: only another choice, the refresh and the quit.
        categories(false);
    } else {
        const int type = e.habilitationRecue ? e.typeHabilitation : 3;
        if (e.habilitationRecue) {
            categories(true);
            const bool recettes = type == 0 || type == 2;
            // Visibility is combined with its earlier value, so an action hidden by the profile is
            // not brought back by the type. With type 1 these actions disappear; with 0 or 2 they
            // keep what the profile left.
            for (const QString& n : coteRecettes()) {
                ActionState& s = r.actions[n];
                s.visible = s.visible && recettes;
                s.enabled = s.visible;
            }
            // Must follow the loop above, which has just set enabled from visibility alone. With
            // type 0 and a read-only right, the action is shown but disabled.
            ActionState& creance = r.actions[QStringLiteral("ActionReceptionCreance")];
            creance.enabled = creance.visible && acces("ActionReceptionCreance") == fmReadWrite;
            // The mirror of the receipts side: kept for types 1 and 2, hidden for 0.
            ActionState& depenses = r.actions[QStringLiteral("ActionDepensesRegisseurs")];
            depenses.visible = depenses.visible && (type == 1 || type == 2);
            depenses.enabled = depenses.visible;
            enable(QStringLiteral("ActionValidJournee"), acces("ActionValidJournee") == fmReadWrite);
            enable(QStringLiteral("ActionFinPeriode"), acces("ActionFinPeriode") == fmReadWrite);
        } else {
            categories(false);
        }
        // 5. A cash office without its authorisation can still receive it.
        enable(QStringLiteral("ActionReceptionHabilitation"), acces("ActionReceptionHabilitation") == fmReadWrite);
    }
    // 7. The euro converter only in the dual-currency mode; 8. no till count abroad.
    r.actions[QStringLiteral("ActionConvertisseur")] = ActionState{e.euroDouble, e.euroDouble};
    // Stored explicitly so that the menu computation at the end leaves it alone. The key must
    // remain the same text as kEuro.
    r.menus[QStringLiteral("&Euro...")] = ActionState{e.euroDouble, e.euroDouble};
    // Comes after the group switching, which would otherwise enable the action again.
    if (e.codeGeographique == QLatin1Char('E'))
        r.actions[QStringLiteral("ActionSituationCaisse")] = ActionState{false, false};
    // 9.
    r.actions[QStringLiteral("ActionToutReorganiser")].visible = false;
    r.actions[QStringLiteral("ActionAfficherOptions")].visible = false;
    // 10. Without a PDF reader the whole submenu is disabled, whatever documents exist.
    const auto existe = [&](const QString& f) { return e.documentExists && e.documentExists(f); };
    // Stays enabled with a reader even if both documents are missing; the items below it are then
    // disabled one by one. Without a documentExists callback, a document counts as missing.
    r.menus[kMenuDocumentationPdf] = ActionState{true, e.lecteurPdf};
    enable(QStringLiteral("ActionAidePDF"), e.lecteurPdf && existe(kAideEnLigne));
    enable(QStringLiteral("ActionManuelPDF"), e.lecteurPdf && existe(kManuelUtilisateur));
    // 6. The menus follow their items.
    MenuState chemins;
    // The paths are computed into a separate MenuState, and only those without an entry are copied
    // back. This preserves the euro and PDF menus decided above.
    chemins.actions = r.actions;
    ComputeMenuPaths(MainActions(), chemins);
    for (const auto& [path, state] : chemins.menus)
        if (!r.menus.count(path)) r.menus[path] = state;
    return r;
}

}  // namespace qor::vavuv

namespace qor::vavuv {

// Keys absent from the state map read as not closed, not received, type 3, no dual currency and
// nothing refused. With an empty map the business actions are thus disabled, apart from the three
// that are always restored and, given a read-write right, the reception of an authorisation.
MenuState VavuvMenuRules(const MenuContext& c) {
    EtatMenus e;
    const QVariantMap etat = c.State(kEtatRegie).toMap();
    e.cloturee = etat.value(QStringLiteral("cloturee")).toBool();
    e.habilitationRecue = etat.value(QStringLiteral("recue")).toBool();
    e.typeHabilitation = etat.value(QStringLiteral("type"), 3).toInt();
    e.euroDouble = etat.value(QStringLiteral("euroDouble")).toBool();
    e.nonAccordees = etat.value(QStringLiteral("nonAccordees")).toStringList();
    e.codeGeographique = c.session.codeMetropole;
    e.lecteurPdf = c.pdfReader;
    e.documentExists = c.documentExists;
    e.acces = c.accessMode;
    MenuState r = MettreAJourMenus(e);
    // An action whose window this build does not hold stays disabled.
    if (c.available)
        for (const ActionDef& a : MainActions())
            if (a.command == FrameCommand::None && !c.available(a.name)) r.actions[a.name].enabled = false;
    // Computed a second time because the loop above may have disabled further actions since
    // MettreAJourMenus derived the menus.
    MenuState chemins;
    chemins.actions = r.actions;
    ComputeMenuPaths(MainActions(), chemins);
    // Here existing entries are overwritten, the euro menu included. Only the PDF submenu is left
    // out, as its state comes from the reader and not from its items.
    for (const auto& [path, state] : chemins.menus)
        if (path != kMenuDocumentationPdf) r.menus[path] = state;
    return r;
}

}  // namespace qor::vavuv
