#pragma once
// Torvane's main-window actions as data (menu place, caption, shortcut, hint, tool-bar order) and the
// rule that enables and shows them from the state of the base. Kept free of widgets so the rule is
// tested headless as a table of base states.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "framework/main_actions.h"

namespace qor::torvane {

// Every action of the main window, in menu order.
const std::vector<ActionDef>& MainActions();
// The hint of an action, "short|long" (tool tip, then status-bar text); empty when none.
QString Hint(const QString& actionName);
// The top-level menus in their order.
const QStringList& TopMenus();

// The submenu that the PDF reader rule governs as a whole.
inline const QString kMenuDocumentationPdf = QStringLiteral("&Aide > Documentation PDF");
// The two documents of the help menu.
inline const QString kAideEnLigne = QStringLiteral("torvane.pdf");
inline const QString kManuelUtilisateur = QStringLiteral("manuelad.pdf");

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

// The main window's RafraichirActions, without the window.
MenuState RafraichirActions(const EtatBase& etat);

// The names of the state queries the rule asks (registered by RegisterStateQueries).
inline const QString kEstBascule = QStringLiteral("EstBascule");
inline const QString kClasse4AReparer = QStringLiteral("ExisteComptesClasse4AReparer");
inline const QString kEtabCompteGenerale = QStringLiteral("ExisteEtabComptaG");
inline const QString kSacdCompta = QStringLiteral("ExisteSacdCompta");
inline const QString kGretaCompta = QStringLiteral("ExisteGretaCompta");

// Torvane's menu rules over the main window's context.
MenuState TorvaneMenuRules(const MenuContext& context);

}  // namespace qor::torvane
