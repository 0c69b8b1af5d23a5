#pragma once
// Pilvo's main-window actions as data (caption, menu place, shortcut, tool-bar place, category,
// rights name, help context) and the ordered computation that decides, for the current user,
// establishment and exercise, which actions and menus are visible and enabled. Free of widgets so
// the rules are tested headless; the main window only applies the result.
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "framework/form_modes.h"
#include "framework/main_actions.h"

namespace qor::pilvo {


// Every action of the main window, in menu order, on the suite's action type: the frame's own
// commands carry their command, the tool-bar buttons their place among `ToolBarPlaces()`.
const std::vector<ActionDef>& MainActions();
// The tool bar's places: buttons left to right, a separator before each group.
struct ToolBarLayout {
    int places = 0;
    QList<int> separators;
};
const ToolBarLayout& ToolBarPlaces();
const ActionDef* FindAction(const QString& name);
// Every menu path, in menu order (each path after its parent).
const std::vector<QString>& MenuPaths();

// The menu paths the state rules name.
namespace menus {
extern const QString kComptabilite;      // "&Comptabilité Budgétaire"
extern const QString kDepenses;          // its "&Dépenses"
extern const QString kCommandePublique;  // "&Budget > &Commande Publique (EPA)"
extern const QString kReaffectations;    // "&Dépenses > Réaffe&ctations de marché"
extern const QString kImpressions;       // the catering-service prints
extern const QString kLiquidationsExternes;
extern const QString kDocumentationPdf;
}  // namespace menus

// The access level an action opens its window with: the level of its rights name.
TFormMode NiveauAction(const QString& actionName, const std::function<TFormMode(const QString&)>& accessMode);


// What the computation needs to know of the user, the establishment and the base.
struct MenuInputs {
    // Menu lines of the program the profile neither grants nor are always available (hidden).
    std::set<QString> lignesNonAccordees;
    std::function<TFormMode(const QString& rightsName)> accessMode;  // the user's level per action name
    int operationBudgetInitial = -1;   // -1: no initial budget
    bool budgetProvisoire = false;     // the initial budget's PROVISOIRE_EXECUTOIRE is "P"
    bool existeImputations = true;     // the establishment has at least one budget line
    int srhId = -1;                    // the catering service (present when > 0)
    bool epcp = false;                 // the establishment follows a procurement forecast
    bool epcpValidee = false;          // a version of it is validated
    bool daoEnAttente = false;
    bool liqExtEnAttente = false;
    QString paiementExAnt;             // PAIEMENT_EX_ANT
    int typeStructure = 0;             // 3 = budget annex
    QString activiteCodeAnnexe;        // the annex's activity code in its principal budget
    bool exerciceCourant = true;
    QChar codeMetropole = QLatin1Char('M');
    bool approAnticipes = false;       // anticipated orders received (ANTICIPE "R")
    bool approRecus = false;           // received orders of the previous year
    bool reimputationsSansNumero = false;  // budgetary re-imputations wait for their validation run
    bool lecteurPdf = false;
    std::function<bool(const QString& file)> documentExists;
    // Actions whose window exists in this build; the others keep their visibility but stay disabled.
    std::function<bool(const QString& name)> available;
};

struct MenuResult {
    std::map<QString, ActionState> actions;
    std::map<QString, ActionState> menus;  // by menu path
    const ActionState& action(const QString& name) const { return actions.at(name); }
};

MenuResult ComputeMenus(const MenuInputs& in);

// The facts the rules read, from the main window's menu context: its session, rights and the state
// queries Pilvo registers (a query not registered leaves the fact at its default).
MenuInputs MenuInputsFrom(const MenuContext& context);
// Pilvo's menu rules as the framework's main window runs them.
MenuState PilvoMenuRules(const MenuContext& context);
// Opening the program's main menu: the budget re-imputations' validation follows whether one still
// waits for its number (and its menu with it); nothing else changes.
MenuState OuvertureComptabilite(const MenuContext& context);

}  // namespace qor::pilvo
