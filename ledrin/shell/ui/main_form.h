#pragma once
// Ledrin's main window: a multiple-document frame holding one child window per window class, the
// menus and tool bar of every action, the status bar, the menu computation for the current user
// and establishment, the application-wide error handler and the quit confirmation.
#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>

#include "framework/form_modes.h"
#include "ledrin/shell/main_actions.h"

class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

namespace qor {
class MdiChildWindowHost;
}

namespace qor::ledrin {

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Opens the window of an action: its definition and the access mode the user's rights give it.
    using Opener = std::function<void(const ActionDef& action, TFormMode mode)>;

    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Subsystems register the windows they bring; an action without opener stays disabled.
    static void RegisterOpener(const QString& actionName, Opener opener);
    static bool HasOpener(const QString& actionName);

    // The facts of the base the menu computation needs (queries of the main data module).
    void SetMenuInputsProvider(std::function<MenuInputs()> provider) { inputs_ = std::move(provider); }
    // Recomputes every action's visibility and availability.
    void RafraichirMenus();
    // Asks every child window not of `className` (every one when empty), last to first, to close.
    bool FermerFenetres(const QString& className = QString());
    // The application-wide error handler: every exception no window caught ends here.
    static void AppException(std::exception_ptr error);

    QAction* Action(const QString& name) const { return actions_.value(name); }
    QMenu* Menu(const QString& path) const { return menus_.value(path); }
    QMdiArea* MdiArea() const { return mdi_; }
    QToolBar* MainToolBar() const { return toolBar_; }
    // Status bar panels: 0 establishment, 1 working date, 2 free, 3 user, 4 exercise.
    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;
    void SetCaptionEtablissement(const QString& patronyme);
    // The action "Sélectionner un établissement..." (the establishment choice registers it).
    void Executer(const QString& actionName);
    // Monitor chosen by the settings (-1 = the default placement).
    void SetMonitorIndex(int index) { monitor_ = index; }
    // Runs once the user confirmed the quit (the user counter of a previous exercise's base).
    void SetOnQuit(std::function<void()> onQuit) { onQuit_ = std::move(onQuit); }
    // Warning posted by the menu computation about a budget annex (its n, 1 to 5).
    void AvertirAnnexeSRH(int n);

signals:
    void menusRecomputed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QMdiArea* mdi_;
    QToolBar* toolBar_;
    std::unique_ptr<MdiChildWindowHost> host_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QMenu*> menus_;
    QList<QLabel*> panels_;
    std::function<MenuInputs()> inputs_;
    std::function<void()> onQuit_;
    int monitor_ = -1;
    bool shownOnce_ = false;

    QMenu* menuFor(const QString& path);
    void buildActions();
    void buildToolBar();
    void buildStatusBar();
    void trigger(const ActionDef& def);
    void frameCommand(const QString& name);
    static QHash<QString, Opener>& openers();
};

// The version shown in captions and the About box.
inline constexpr const char* kLedrinVersion = "16.0.2";

}  // namespace qor::ledrin
