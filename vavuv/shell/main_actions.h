#pragma once
// Vavuv's main-window actions as data (menu place, caption, shortcut, category, tool-bar order) and
// the rule that shows and enables them from the current cash office: its authorisation type, whether
// it is closed, the user's rights, the geographic code, the euro mode and the PDF reader. Kept free of
// widgets so that the rule is tested headless as a table of cash-office states.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "framework/form_modes.h"
#include "framework/main_actions.h"

namespace qor::vavuv {

// Every action of the main window, in menu order.
const std::vector<ActionDef>& MainActions();
// The top-level menus in their order.
const QStringList& TopMenus();

inline const QString kMenuRegies = QStringLiteral("&Régies");
inline const QString kMenuDocumentationPdf = QStringLiteral("&Aide > Documentation PDF");
inline const QString kAideEnLigne = QStringLiteral("vavuv.pdf");
inline const QString kManuelUtilisateur = QStringLiteral("manuelrg.pdf");
// The two groups of business actions, switched on and off together.
inline const QString kCategorieReg1 = QStringLiteral("REG1");
inline const QString kCategorieReg2 = QStringLiteral("REG2");

// What the menu rule reads: the current cash office, the user's rights and the machine.
struct EtatMenus {
    bool cloturee = false;        // the cash office is closed
    bool habilitationRecue = false;  // selectTypeHabilVavuv answered true
    int typeHabilitation = 3;     // 0 receipts, 1 advances, 2 both, 3 none
    QChar codeGeographique = QLatin1Char('M');
    bool euroDouble = false;      // the euro settings are in their dual-currency mode
    bool lecteurPdf = false;
    std::function<bool(const QString& file)> documentExists;
    // The access mode the user's rights give an action (Vavuv's rule: absent means read-only).
    std::function<TFormMode(const QString& action)> acces;
    // The actions the user's profile does not grant (hidden).
    QStringList nonAccordees;
};

// The main window's MettreAJourMenus, without the window.
MenuState MettreAJourMenus(const EtatMenus& etat);

// The state queries the rule asks (registered by RegisterStateQueries).
inline const QString kEtatRegie = QStringLiteral("VavuvEtatRegie");

// Vavuv's menu rules over the main window's context.
MenuState VavuvMenuRules(const MenuContext& context);

}  // namespace qor::vavuv
