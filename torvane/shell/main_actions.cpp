#include "torvane/shell/main_actions.h"

#include <map>

namespace qor::torvane {

namespace {

const QString kAdmin = QStringLiteral("A&dministration");
const QString kAffichage = QStringLiteral("Aff&ichage");
const QString kParametres = QStringLiteral("&Paramètres");
const QString kUtilitaires = QStringLiteral("&Utilitaires");
const QString kFenetre = QStringLiteral("&Fenêtre");
const QString kAide = QStringLiteral("&Aide");

ActionDef def(const QString& name, const QString& menu, const QString& caption, const QString& shortcut,
              const QString& hint, int button = 0, const QString& windowCaption = {},
              FrameCommand command = FrameCommand::None) {
    ActionDef d;
    d.name = name;
    d.menu = menu;
    d.caption = caption;
    d.shortcut = shortcut;
    d.hint = hint;
    d.button = button;
    d.windowCaption = windowCaption;
    d.command = command;
    d.helpContext = 2;
    return d;
}

std::vector<ActionDef> build() {
    std::vector<ActionDef> a;
    a.push_back(def("ActionGestionEtablissement", kAdmin, "&Etablissements...", "Ctrl+E", "Gestion des établissements",
                    2, "Gestion des établissements"));
    a.push_back(def("ActionGestionProfils", kAdmin, "Utilisateurs et P&rofils", "Ctrl+U",
                    "Utilisateurs et profils|Gestion des utilisateurs et profils", 3, "Utilisateurs et Profils"));
    a.push_back(def("ActionLiberationReseau", kAdmin, "&Libération réseau...", {}, "Libération réseau"));
    a.push_back(def("ActionBasculement", kAdmin, "Basculement de la comptabilité", {}, "Basculement de la comptabilité",
                    0, "Assistant de basculement"));
    a.push_back(def("ActionQuitter", kAdmin, "&Quitter", {}, "Quitter|Quitter le module \"Administration de QOR\"", 0, {},
                    FrameCommand::Quit));
    a.push_back(def("ActionAfficherBarreOutils", kAffichage, "Barre d'&outils", {}, {}, 0, {}, FrameCommand::ToggleToolBar));
    a.push_back(def("ActionAfficherBarreEtat", kAffichage, "Barre d'&état", {}, {}, 0, {}, FrameCommand::ToggleStatusBar));
    a.push_back(def("ActionParamApplication", kParametres, "&Application...", "Ctrl+M",
                    "Paramètres de l'application|Saisie des paramètres de l'application", 1));
    a.push_back(def("ActionChangeMDP", kUtilitaires, "Changement mot de passe administrateur...", {},
                    "Changement MDP|Changement du mot de passe administrateur"));
    a.push_back(def("ActionTransfertSrhBa", kUtilitaires, "Transfert du SRH vers un B.A.", {}, {}, 0,
                    "Assistant de transfert du SRH vers un budget annexe"));
    a.push_back(def("ActionReIntegBA", kUtilitaires, "Réintégration d'un BA dans son BP...", {},
                    "Réintégration d'un Budget Annexe dans son Budget Principal", 0,
                    "Assistant de réintégration d'un budget annexe dans son budget principal"));
    ActionDef liaison = def("mnuLiaisonVure", kUtilitaires, "&Liaison compte financier...", {},
                            "Liaison compte financier", 0, "Assistant - Liaison compte financier");
    liaison.hiddenAtStart = true;
    a.push_back(liaison);
    ActionDef suppression = def("mnuSuppressionVure", kUtilitaires, "&Suppression d'un compte financier...", {},
                                "Suppression d'un compte financier", 0,
                                "Assistant de suppression d'un compte financier");
    suppression.hiddenAtStart = true;
    a.push_back(suppression);
    a.push_back(def("ActionExportCreance", kUtilitaires, "Exportation des créances", {},
                    "Exportation des créances dans le cadre des fusions de GRETA", 0, "Exportation des créances"));
    a.push_back(def("ActionImportCreance", kUtilitaires, "Importation des créances", {},
                    "Importation des créances dans le cadre des fusions de GRETA", 0, "Importation des créances"));
    ActionDef enquete = def("ActionExportEnquete", kUtilitaires, "Enquête Volumétrie QOR", {},
                            "Enquête de volumétrie de QOR", 0, "Enquête de volumétrie de QOR");
    enquete.hiddenAtStart = true;
    a.push_back(enquete);
    a.push_back(def("ActionMajBase", kUtilitaires, "Mise à jour de la base", {},
                    "Mise à jour de la base (Régions et Natures de recette de Régie)"));
    a.push_back(def("ActionCascade", kFenetre, "&Cascade", {}, {}, 0, {}, FrameCommand::Cascade));
    a.push_back(def("ActionMosaiqueHorizontale", kFenetre, "Mosaïque &horizontale", {}, {}, 0, {},
                    FrameCommand::TileHorizontal));
    a.push_back(def("ActionMosaiqueVerticale", kFenetre, "Mosaïque &verticale", {}, {}, 0, {}, FrameCommand::TileVertical));
    a.push_back(def("ActionToutReduire", kFenetre, "&Tout réduire", {}, {}, 0, {}, FrameCommand::MinimizeAll));
    a.push_back(def("ActionToutReorganiser", kFenetre, "&Tout réorganiser", {}, {}, 0, {}, FrameCommand::Arrange));
    a.push_back(def("mnuRubriquesAide", kAide, "&Rubriques d'aide", {}, "Index d'aide", 0, {}, FrameCommand::Help));
    ActionDef aide = def("ActionAidePDF", kMenuDocumentationPdf, "Aide en ligne", {},
                         "Affichage de l'aide en ligne au format PDF", 0, {}, FrameCommand::OpenDocument);
    aide.document = kAideEnLigne;
    a.push_back(aide);
    ActionDef manuel = def("ActionManuelPDF", kMenuDocumentationPdf, "Manuel utilisateur", {},
                           "Affichage du manuel utilisateur au format PDF", 0, {}, FrameCommand::OpenDocument);
    manuel.document = kManuelUtilisateur;
    a.push_back(manuel);
    a.push_back(def("ActionAPropos", kAide, "&A propos...", {}, "A propos|Afficher des informations sur le programme", 0,
                    {}, FrameCommand::About));
    // Held by the action list, shown by no menu item nor button.
    a.push_back(def("ActionAide", {}, "Aide", "F1", {}, 0, {}, FrameCommand::Help));
    a.push_back(def("ActionClasse4", {}, "&Rétablissement classe 4", {},
                    "Re-affecte tous les comptes 4.. à la classe 4"));
    a.push_back(def("ActionLiaisonVureWindows", {}, "&Liaison compte financier...", {}, "Liaison compte financier"));
    a.push_back(def("ActionSuppressionVure", {}, "&Suppression d'un compte financier...", {},
                    "Suppression d'un compte financier"));
    a.push_back(def("ActionAfficherOptions", {}, "&Options...", {}, {}));
    return a;
}

}  // namespace

const std::vector<ActionDef>& MainActions() {
    static const std::vector<ActionDef> actions = build();
    return actions;
}

QString Hint(const QString& actionName) {
    const ActionDef* d = FindActionIn(MainActions(), actionName);
    return d ? d->hint : QString();
}

const QStringList& TopMenus() {
    static const QStringList menus{kAdmin, kAffichage, kParametres, kUtilitaires, kFenetre, kAide};
    return menus;
}

MenuState RafraichirActions(const EtatBase& e) {
    MenuState r;
    for (const ActionDef& a : MainActions()) r.actions[a.name] = ActionState{!a.hiddenAtStart, true};
    auto enable = [&](const QString& name, bool on) { r.actions[name].enabled = on; };
    const bool v = e.estBascule;
    for (const char* name : {"ActionParamApplication", "ActionGestionEtablissement", "ActionGestionProfils",
                             "ActionLiberationReseau", "ActionChangeMDP"})
        enable(QString::fromLatin1(name), v);
    enable(QStringLiteral("ActionBasculement"), !v);
    enable(QStringLiteral("ActionClasse4"), e.classe4AReparer);
    enable(QStringLiteral("ActionTransfertSrhBa"), v && e.etabCompteGenerale);
    enable(QStringLiteral("ActionReIntegBA"), e.sacdCompta);
    r.actions[QStringLiteral("ActionImportCreance")].visible = e.gretaCompta;
    r.actions[QStringLiteral("ActionExportCreance")].visible = e.gretaCompta;
    r.actions[QStringLiteral("ActionToutReorganiser")].visible = false;
    r.actions[QStringLiteral("ActionMajBase")].visible = false;

    // Without a PDF reader the whole submenu is disabled, whatever documents exist.
    const auto exists = [&](const QString& f) { return e.documentExists && e.documentExists(f); };
    r.menus[kMenuDocumentationPdf] = ActionState{true, e.lecteurPdf};
    enable(QStringLiteral("ActionAidePDF"), e.lecteurPdf && exists(kAideEnLigne));
    enable(QStringLiteral("ActionManuelPDF"), e.lecteurPdf && exists(kManuelUtilisateur));

    // The frame's own commands always run; an action of a later subsystem without its window or
    // operation keeps its rule, disabled.
    if (e.available)
        for (const ActionDef& a : MainActions())
            if (a.command == FrameCommand::None && !e.available(a.name)) r.actions[a.name].enabled = false;
    ComputeMenuPaths(MainActions(), r);
    r.menus[kMenuDocumentationPdf].enabled = e.lecteurPdf;
    return r;
}

MenuState TorvaneMenuRules(const MenuContext& c) {
    EtatBase e;
    e.estBascule = c.StateBool(kEstBascule, true);
    e.classe4AReparer = c.StateBool(kClasse4AReparer, false);
    e.etabCompteGenerale = c.StateBool(kEtabCompteGenerale, false);
    e.sacdCompta = c.StateBool(kSacdCompta, false);
    e.gretaCompta = c.StateBool(kGretaCompta, false);
    e.lecteurPdf = c.pdfReader;
    e.documentExists = c.documentExists;
    e.available = c.available;
    return RafraichirActions(e);
}

}  // namespace qor::torvane
