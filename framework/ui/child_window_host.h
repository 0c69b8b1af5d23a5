#pragma once
// The main window's side of its child windows: the list windows find "the one window of a class"
// among the host's children, are placed to fill it, and lend their tool buttons to its main tool bar
// while they are the active child. The program's main window implements ChildWindowHost (or owns an
// MdiChildWindowHost, which does all of it over a QMdiArea) and installs it with SetChildWindowHost.
#include <QList>
#include <QPointer>
#include <QRect>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QMdiArea;
class QMdiSubWindow;

namespace qor {

class ChildWindowHost {
  public:
    virtual ~ChildWindowHost() = default;
    // The program's child windows (the windows themselves, not the frames around them), in the
    // order they were created.
    virtual QList<QWidget*> ChildWindows() const = 0;
    // Takes a new child window in, shows it and makes it the active child.
    virtual void AddChild(QWidget* window) = 0;
    // Brings a child window to the front and makes it active, restoring it when minimised.
    virtual void ShowChild(QWidget* window) = 0;
    // Closes a child window (its frame with it).
    virtual void CloseChild(QWidget* window) = 0;
    // Gives a child window the place that fills the main window's client area.
    virtual void PlaceChild(QWidget* window) = 0;
    // The tool bar that receives the active list window's buttons; null when there is none.
    virtual QToolBar* MainToolBar() const = 0;
    // The help context of the program's menus (5 Ledrin, 4 Pilvo, 3 Vavuv, 2 Torvane and Mirelo).
    virtual int MenuHelpContext() const = 0;
    // The main window's euro-converter action, null when the program has none.
    virtual QAction* ConverterAction() const = 0;
    // Opens the program's help at a help context (the windows' help buttons and F1).
    virtual void ShowHelp(int context) = 0;
    // The main window's menu bar that receives the active child's own menus, and the menu they go
    // before (null: at the end); no merging without a bar.
    virtual QMenuBar* MainMenuBar() const { return nullptr; }
    virtual QAction* MenuMergePoint() const { return nullptr; }
};

// The help at `context` through the current host; nothing without a host.
void ShowHelpContext(int context);

// The process's host: null outside a running main window.
ChildWindowHost* CurrentChildWindowHost();
// Installs `host` (not owned; nullptr removes it) and returns the previous one.
ChildWindowHost* SetChildWindowHost(ChildWindowHost* host);

// The first child window of the host that is a T or derives from T; null when there is none.
template <class T>
T* FindChildWindow() {
    ChildWindowHost* host = CurrentChildWindowHost();
    if (!host) return nullptr;
    for (QWidget* window : host->ChildWindows())
        if (auto* found = dynamic_cast<T*>(window)) return found;
    return nullptr;
}

// A window's own named action, its hint as tool tip and status tip, appended to `actions` (the
// window's tool buttons in their order).
QAction* NewWindowAction(QWidget* owner, QList<QAction*>& actions, const QString& name, const QString& caption,
                         const QString& hint);
// The action of `actions` named `name`; null when there is none.
QAction* FindWindowAction(const QList<QAction*>& actions, const QString& name);

// Base of the child windows that lend tool buttons to the main tool bar while they are active.
class MergingChildWindow : public QWidget {
    Q_OBJECT
  public:
    explicit MergingChildWindow(QWidget* parent = nullptr);
    ~MergingChildWindow() override;

    // The actions shown as the window's tool buttons, in their order on the tool bar.
    virtual QList<QAction*> ToolBarActions() const = 0;
    // Activation: the window's tool buttons follow the main tool bar's own buttons.
    void MergeToolBar(QToolBar* mainToolBar);
    // Deactivation: the buttons come back to the window.
    void UnmergeToolBar();
    bool Merged() const { return !mergedInto_.isNull(); }
    // The window's own menus (those of its menu bar): while it is the active child they stand in the
    // main window's menu bar, before `before`; the window shows no menu bar of its own once it has
    // been merged.
    virtual QList<QMenu*> OwnMenus() const;
    void MergeMenus(QMenuBar* mainBar, QAction* before);
    void UnmergeMenus();

    // Closes the window (and its frame inside the main window); it is freed once closed.
    void CloseWindow();

    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int context) { helpContext_ = context; }

  private:
    QPointer<QToolBar> mergedInto_;
    QList<QPointer<QAction>> merged_;
    QPointer<QMenuBar> menusInto_;
    QList<QPointer<QAction>> mergedMenus_;
    int helpContext_ = 0;
};

// Called by a host when its active child changes: the previous one takes its buttons back, the new
// one lends its own. A null `current` (the main window itself lost the focus) changes nothing.
void ActiveChildChanged(ChildWindowHost& host, QWidget* previous, QWidget* current);

// The host over a QMdiArea, ready for a main window to own and install.
class MdiChildWindowHost : public QObject, public ChildWindowHost {
    Q_OBJECT
  public:
    MdiChildWindowHost(QMdiArea* area, QToolBar* mainToolBar, int menuHelpContext,
                       QAction* converter = nullptr);

    QList<QWidget*> ChildWindows() const override;
    void AddChild(QWidget* window) override;
    void ShowChild(QWidget* window) override;
    void CloseChild(QWidget* window) override;
    void PlaceChild(QWidget* window) override;
    QToolBar* MainToolBar() const override { return toolBar_; }
    int MenuHelpContext() const override { return menuHelpContext_; }
    QAction* ConverterAction() const override { return converter_; }
    // Runs the help function given (nothing when none is).
    void ShowHelp(int context) override;
    void SetHelpFunction(std::function<void(int)> help) { help_ = std::move(help); }
    QMenuBar* MainMenuBar() const override { return menuBar_; }
    QAction* MenuMergePoint() const override { return mergePoint_; }
    void SetMenuBar(QMenuBar* bar, QAction* mergePoint) {
        menuBar_ = bar;
        mergePoint_ = mergePoint;
    }

    QMdiArea* Area() const { return area_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QMdiArea* area_;
    QPointer<QToolBar> toolBar_;
    int menuHelpContext_;
    QPointer<QAction> converter_;
    QPointer<QWidget> active_;
    std::function<void(int)> help_;
    QPointer<QMenuBar> menuBar_;
    QPointer<QAction> mergePoint_;

    static QMdiSubWindow* frameOf(QWidget* window);
    void onActivated(QMdiSubWindow* frame);
};

}  // namespace qor
