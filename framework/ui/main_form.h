#pragma once
// The main window of every program of the suite, built from the running program's description: a
// multiple-document frame holding one child window per window class, the menus and tool bar of the
// program's actions, the status bar, the menu computation (the program's rules over its session, its
// rights and the registered state queries), the quit confirmation. Subsystems register the windows
// their actions open (RegisterOpener) and reach the running main window through Instance(); no
// subsystem names a program's window class.
#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>

#include "framework/form_modes.h"
#include "framework/program_description.h"

class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

namespace qor {

class MdiChildWindowHost;
class Session;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Opens the window of an action: its definition and the access mode the user's rights give it.
    using Opener = std::function<void(const ActionDef& action, TFormMode mode)>;

    explicit TMainForm(const ProgramDescription& program = currentProgram(), QWidget* parent = nullptr);
    ~TMainForm() override;

    // The running main window; null when there is none.
    static TMainForm* Instance();

    // Subsystems register the windows they bring; an action without opener stays disabled.
    static void RegisterOpener(const QString& actionName, Opener opener);
    static bool HasOpener(const QString& actionName);

    const ProgramDescription& Program() const { return program_; }
    // The session the window works for (null in tests that need none); not owned.
    void SetSession(Session* session) { session_ = session; }
    Session* CurrentSession() const { return session_; }
    // Replaces the menu context the window builds from its session (tests, tools).
    void SetMenuContextProvider(std::function<MenuContext()> provider) { contextProvider_ = std::move(provider); }
    // The context the menu rules receive: the session, the user's rights, the windows of this build and
    // the registered state queries.
    MenuContext BuildMenuContext() const;

    // Recomputes every action's visibility and availability.
    void RafraichirMenus();
    // The context the rules and the menu hooks receive, every question answered (defaults filled).
    MenuContext FullMenuContext() const;
    // Lays the tool bar out again after the actions' visibility changed: a separator shows only
    // between two visible buttons.
    void OrdonnerBoutons();
    // Asks every child window not of `className` (every one when empty), last to first, to close.
    bool FermerFenetres(const QString& className = QString());

    QAction* Action(const QString& name) const { return actions_.value(name); }
    QMenu* Menu(const QString& path) const { return menus_.value(path); }
    QMdiArea* MdiArea() const { return mdi_; }
    QToolBar* MainToolBar() const { return toolBar_; }
    // Status bar panels: 0 establishment, 1 working date, 2 free, 3 user, 4 exercise.
    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;
    void SetCaptionEtablissement(const QString& patronyme);
    // Runs an action as its menu item would.
    void Executer(const QString& actionName);
    // Monitor chosen by the settings (-1 = the default placement).
    void SetMonitorIndex(int index) { monitor_ = index; }
    // Runs once the user confirmed the quit (the user counter of a previous exercise's base).
    void SetOnQuit(std::function<void()> onQuit) { onQuit_ = std::move(onQuit); }

signals:
    void menusRecomputed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    const ProgramDescription program_;
    QMdiArea* mdi_;
    QToolBar* toolBar_;
    std::unique_ptr<MdiChildWindowHost> host_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QMenu*> menus_;
    QList<QAction*> barActions_;  // the bar's own places, separators included, in order
    QList<QLabel*> panels_;
    Session* session_ = nullptr;
    std::function<MenuContext()> contextProvider_;
    std::function<void()> onQuit_;
    int monitor_ = -1;
    bool shownOnce_ = false;

    QMenu* menuFor(const QString& path);
    void buildActions();
    void buildToolBar();
    void buildStatusBar();
    void trigger(const ActionDef& def);
    void applyStates(const MenuState& state);
    void postWarnings(const MenuState& state);
    void frameCommand(const ActionDef& def);
    static QHash<QString, Opener>& openers();
};

// Puts a hint written "short|long" on an action: the short part as tool tip, the long part as the
// status bar's text (a hint of one part is both); an empty hint leaves the action as it is.
void AppliquerConseil(QAction* action, const QString& hint);

// A caption as the status bar and tool tips show it: without its mnemonic ampersands ("&Services..."
// reads "Services...", a doubled "&&" is one "&").
QString TexteSansMnemonique(const QString& caption);

// The window commands "Mosaïque horizontale" (Qt::Horizontal: the windows one below the other, each
// the area's width) and "Mosaïque verticale" (side by side, each the area's height); a minimised
// window stays an icon.
void Mosaique(QMdiArea& area, Qt::Orientation orientation);

// Recomputes the running main window's menus (after an action that changes what the menus show).
void RafraichirMenusPrincipaux();

}  // namespace qor
