#pragma once
// The main window's actions as data, shared by every program: each program describes its own
// actions (caption, menu place, shortcut, tool-bar place, category, rights name) and the rules that
// decide which ones the user sees and may run; the main window of framework/ui builds itself from
// them. Kept free of widgets so that a program's table and rules are tested headless.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "framework/form_modes.h"
#include "framework/session_context.h"

namespace qor {

// What an action does when it is not a subsystem's window: a command of the main window itself.
enum class FrameCommand {
    None,             // opens a window that a subsystem registers (disabled while none is registered)
    Quit,             // closes the main window (after the quit confirmation)
    RefreshMenus,     // closes every child window, then recomputes the menus
    ToggleToolBar,    // checkable: shows or hides the tool bar
    ToggleStatusBar,  // checkable: shows or hides the status bar
    Cascade,
    TileHorizontal,
    TileVertical,
    MinimizeAll,
    Arrange,
    OpenDocument,     // opens `document` of the documentation folder
    About,            // the About box
    Help,             // the help at the action's context
};

// The command of an action the suite's programs name alike ("ActionQuitter", "ActionCascade",
// "ActionAide"...); None for every other action.
FrameCommand StandardFrameCommand(const QString& actionName);

struct ActionDef {
    QString name;          // the action's name, also its rights name unless `rightsName` is set
    QString category;      // the program's groups of actions, read by its menu rules
    QString menu;          // menu path: top menu, submenus..., separated by " > "
    QString caption;
    QString shortcut;      // "Ctrl+O"
    int button = 0;        // order on the tool bar, 0 = none
    bool rwOnly = false;   // shown only to users whose access mode is read-write
    QString windowClass;   // the window it opens
    QString windowCaption;
    QString rightsName;    // when it differs from `name`
    int helpContext = 0;
    FrameCommand command = FrameCommand::None;
    QString document;      // the file an OpenDocument command opens
    bool hiddenAtStart = false;
    // "short|long": the short part is the tool tip, the long part goes to the status bar (one part:
    // both); empty: the caption.
    QString hint;
    // The desktop theme's icon of an action with a standard meaning ("document-print"...); the others
    // get an image of their own drawn from their name.
    QString icon;

    const QString& Rights() const { return rightsName.isEmpty() ? name : rightsName; }
};

struct ActionState {
    ActionState(bool v = true, bool e = true, QString r = {}) : visible(v), enabled(e), raison(std::move(r)) {}
    bool visible = true;
    bool enabled = true;
    // Why a shown action is disabled, in the user's words: its hint ("short|long") while it stays
    // so; empty: its own hint.
    QString raison;
    bool operator==(const ActionState&) const = default;
};

// What the menu rules decide: every action's and every menu path's state, and the warnings the main
// window posts once the menus are applied.
struct MenuState {
    std::map<QString, ActionState> actions;
    std::map<QString, ActionState> menus;  // by menu path ("&Comptabilité Générale > Ecritures")
    QStringList warnings;
    std::vector<int> messages;  // catalogue messages posted the same way, each shown by its kind
};

// What the menu rules may ask: the session, the user's rights, which windows this build holds, and
// the state queries the subsystems registered (an invalid value when a query is not registered).
struct MenuContext {
    SessionContext session;
    std::function<TFormMode(const QString& rightsName)> accessMode;
    std::function<bool(const QString& rightsName)> granted;
    std::function<bool(const QString& actionName)> available;
    std::function<QVariant(const QString& query)> state;
    std::function<bool(const QString& file)> documentExists;
    bool pdfReader = false;
    QStringList arguments;  // the command line, without the program name

    QVariant State(const QString& query) const { return state ? state(query) : QVariant(); }
    bool StateBool(const QString& query, bool ifUnknown) const {
        const QVariant v = State(query);
        return v.isValid() ? v.toBool() : ifUnknown;
    }
    int StateInt(const QString& query, int ifUnknown) const {
        const QVariant v = State(query);
        return v.isValid() ? v.toInt() : ifUnknown;
    }
};

using MenuRules = std::function<MenuState(const MenuContext&)>;
// Runs as the user opens a menu, before its items show: the states it returns are applied (only the
// actions and menus it names) and its warnings and messages are posted.
using MenuOpenHook = std::function<MenuState(const MenuContext&)>;

// The action of `actions` named `name`; null when there is none.
const ActionDef* FindActionIn(const std::vector<ActionDef>& actions, const QString& name);

// Every menu path of the actions and each of its prefixes, visible when one of its items is visible
// and enabled when one of its items is visible and enabled.
void ComputeMenuPaths(const std::vector<ActionDef>& actions, MenuState& state);

}  // namespace qor
