#pragma once
// Torvane's main-window actions as data (menu place, caption, shortcut, hint, tool-bar order) and the
// rule that enables and shows them from the state of the base. Kept free of widgets so the rule is
// tested headless as a table of base states.
#include <QString>
#include <functional>
#include <map>
#include <vector>

namespace qor::torvane {

struct ActionDef {
    QString name;        // "ActionGestionEtablissement"; plain menu items get a "mnu..." name
    QString menu;        // menu path, " > " between levels; empty for an action no menu shows
    QString caption;
    QString shortcut;    // "Ctrl+E"
    QString hint;        // "short|long": tool tip, then status-bar text
    int button = 0;      // order on the tool bar from the left, 0 = none
    bool checkable = false;
    bool hiddenAtCreation = false;
    QString windowCaption;  // the caption of the window or wizard it opens
};

// Every action of the main window, in menu order.
const std::vector<ActionDef>& MainActions();
const ActionDef* FindAction(const QString& name);
// The top-level menus in their order.
const std::vector<QString>& TopMenus();

// The submenu that the PDF reader rule governs as a whole.
inline const QString kMenuDocumentationPdf = QStringLiteral("&Aide > Documentation PDF");

struct ActionState {
    bool visible = true;
    bool enabled = true;
};

// What the rule reads of the base and of the machine.
struct EtatBase {
    bool estBascule = true;          // no change of year pending
    bool classe4AReparer = false;    // an account 4.. outside class 4
    bool etabCompteGenerale = false; // an establishment kept in general accounting
    bool sacdCompta = false;         // a budget annex with separate accounts whose support is an establishment
    bool gretaCompta = false;        // an adult-education structure kept in general accounting
    bool lecteurPdf = false;         // a PDF reader is installed
    std::function<bool(const QString& file)> documentExists;  // in the documentation folder
    // Actions whose window or operation exists in this build; the others keep their rule, disabled.
    std::function<bool(const QString& name)> available;
};

struct EtatActions {
    std::map<QString, ActionState> actions;
    std::map<QString, ActionState> menus;  // by menu path
};

// The main window's RafraichirActions, without the window.
EtatActions RafraichirActions(const EtatBase& etat);

// The two documents of the help menu.
inline const QString kAideEnLigne = QStringLiteral("torvane.pdf");
inline const QString kManuelUtilisateur = QStringLiteral("manuelad.pdf");

}  // namespace qor::torvane
