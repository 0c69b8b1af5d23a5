#pragma once
// List windows: a child window of the main window that shows documents in a grid and offers to add,
// modify, delete, view, print and refresh them. ListWindowBase holds what the plain and the tabbed
// templates share (actions and their access rules, the selection panel, the grid over a dataset, the
// row helpers, the opener); TfrmModeleVisu is the plain template. A concrete list overrides the
// operations, fills the selection combos, binds dsGrilleVisu to its data module's query and re-reads
// it through RelireListe, which keeps the current row across the re-read.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <cstdint>
#include <functional>

#include "framework/form_modes.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/expand_panel.h"
#include "framework/ui/guarded_handler.h"
#include "platform/text/currency.h"

namespace qor {

class TNombreCurrency;

// Posted to a list window, asks it to re-read its data (through the window's event queue).
inline const QEvent::Type kRefreshListEvent = static_cast<QEvent::Type>(QEvent::User + 1);
void PostRefresh(QWidget* window);
// Posts the refresh to every open list window (and tree list), for work that changed what they show
// behind their back (a session validation numbers the drafts the entry list holds).
void PostRefreshAll();

// The width of a grid column meant for `caracteres` characters: counted in digits, the widest
// characters of dates, numbers and amounts (an average character leaves "31/12/2018" cut), and never
// narrower than its title.
int LargeurColonne(const QFontMetrics& fm, int caracteres, const QString& titre = QString());

// Logs an error through the main data module's log, or the log client when there is no main module.
void LogWindowError(const QString& text, const QString& tag);

class ListWindowBase : public MergingChildWindow {
    Q_OBJECT
  public:
    ~ListWindowBase() override;

    TFormMode FormMode() const { return formMode_; }
    // Applies the access rules; fmNone closes the window at once. Ajouter, Modifier, Supprimer and the
    // separator after them are shown only as far as the window kept them: one it took away
    // (RetirerActions), or hid after a mode showed it, stays hidden.
    void SetFormMode(TFormMode mode);
    // Takes commands of the template away from the window for good: no access mode shows them again
    // (a list whose documents nobody adds or deletes here).
    void RetirerActions(const QList<QAction*>& actions);
    TVisuOptions VisuOptions() const { return visuOptions_ < 0 ? 0 : visuOptions_; }
    // Shows the selection, sort and go-to rows the options ask for, stacked from the top.
    void SetVisuOptions(TVisuOptions options);
    int ColumnToResize() const { return columnToResize_; }
    void SetColumnToResize(int column) { columnToResize_ = column; }
    // True once the window closed itself (fmNone).
    bool ClosedAtOnce() const { return closedAtOnce_; }

    // Row helpers; the first column of the list holds each row's identifier.
    // -1 when the list's dataset is not open (or holds no row).
    std::int64_t GetIdCourant() const;
    // Moves to the first row with this identifier; to the first row when none has it (while the action
    // Supprimer runs and the identifier is the deleted row's: to the row that followed it).
    void Positionner(std::int64_t id);

    // Re-reads a list: ends any transaction left open (starts one and rolls it back at once, so the
    // re-read sees what others committed), re-runs `reopen`, and comes back to the row that was
    // current (the first row when it is gone; while the action Supprimer runs, the row that followed
    // the deleted one, or the one before when it was the last).
    void RelireListe(const std::function<void()>& reopen);

    // The grid column that takes the free width.
    void RedimensionnerColonne();

    // A window's own controls on the selection panel: the template places them, so that none lies
    // over the template's rows or another's. Each is a child of the panel's area `pnControlesPropres`
    // or of the panel itself, as the call says; a window never moves them itself.
    // A labelled control: a row of its own under the template's rows, the label in the labels'
    // column, the control in the controls' column; a row whose control is hidden takes no room and
    // its label hides with it. Returns the label.
    QLabel* AjouterControle(const QString& libelle, QWidget* controle);
    // A control that takes the value of a selection the search box does not offer (an amount, a
    // number typed, another list): in the search box's place beside the selection combo, the search
    // box hidden while it shows (AuLieuDeLaRecherche); or a second value after the search box, which
    // then leaves it the room it needs (ApresLaRecherche: an establishment's account or transfer).
    enum class TPlaceValeur { AuLieuDeLaRecherche, ApresLaRecherche };
    void AjouterValeurSelection(QWidget* controle, TPlaceValeur place = TPlaceValeur::AuLieuDeLaRecherche);
    // The rows of the labelled controls above the template's rows instead of under them (a list of
    // one establishment's documents names the establishment first).
    void ControlesPropresEnTete(bool enTete);

    // Modify when Modifier is usable, else View when Visualiser is, else nothing (Enter and double
    // click in the grid run this).
    void ActionModifierExecute();

    QList<QAction*> ToolBarActions() const override;

    // Actions.
    QAction* ActionAjouter;
    QAction* ActionModifier;
    QAction* ActionSupprimer;
    QAction* ActionSeparateur1;
    QAction* ActionVisualiser;
    QAction* ActionSeparateur2;
    QAction* ActionImprimer;
    QAction* ActionSeparateur3;
    QAction* ActionActualiser;

    // Selection panel: folds to a strip by its arrow; it cannot be closed.
    TExpandPanel* pnSelection;
    QLabel* lbSelection;
    QLabel* lbTri;
    QLabel* lbAtteindre;
    QComboBox* cbSelection;
    QComboBox* cbSearch;
    QComboBox* cbTri;
    QLineEdit* edAtteindre;
    // The rows of the window's own labelled controls (AjouterControle), laid out by its grid.
    QWidget* pnControlesPropres;

    // The grid and its data source.
    QTableView* DBGrid_VisuListe;
    DatasetTableModel* dsGrilleVisu;

  signals:
    void CurrentRowChanged();

  protected:
    // `ampersands`: whether the labels carry their accelerators (plain template) or not (tabbed).
    ListWindowBase(QWidget* parent, bool ampersands);
    // The template's menu becomes the list's own, so that the main window shows one menu for it:
    // titled `titre`, enabled, holding `actions` (the template's own when none are given).
    QMenu* MenuPropre(const QString& titre, const QList<QAction*>& actions = {});
    // A grid of the window's own that stands in for the template's: its right click shows the
    // template grid's pop-up, and Enter runs Modifier (or Visualiser), as in the template's grid.
    void InstallerMenuGrille(QAbstractItemView* grille);

    virtual void Add() {}
    virtual void Delete() {}
    virtual void Modify() {}
    virtual void View() {}
    virtual void Print() {}
    virtual void Preview() {}
    // Heirs set the enabled state of their actions for the mode and the current row.
    virtual void dsGrilleVisuDataChange() {}
    // What the refresh action and the refresh message run.
    virtual void RefreshAction() = 0;
    virtual void RefreshMessage() = 0;
    // The window's own parts of the resize rule.
    virtual void ResizeRule();
    // Where the grid and the selection panel are placed (the tabbed template puts them on a page).
    QWidget* listArea() const { return listArea_; }

    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

    // Opener shared by the templates: the one window of the class, or a new one prepared by `prepare`.
    template <class T>
    static T* openWindow(const QString& caption, const std::function<void(T&)>& prepare,
                         const QString& failureText, bool singleInstance = true);

    // Moves the grid's current row to the dataset's current row.
    void syncGridToDataset();

  private:
    TFormMode formMode_ = fmNone;
    TVisuOptions visuOptions_ = -1;  // unset: the first assignment always lays the rows out
    int columnToResize_ = 0;
    bool closedAtOnce_ = false;
    QList<QAction*> retirees_;         // taken away by the window: no mode shows them again
    QList<QAction*> montreesParMode_;  // shown by the last mode
    bool syncing_ = false;
    // The row the action Supprimer was chosen on (its identifier and 1-based place), while it runs.
    struct Suppression {
        std::int64_t id = -1;
        int rang = 0;
    } suppression_;
    QWidget* listArea_;
    QAction* tbSeparateurDebut_;
    int lignesModele_ = 0;  // the template's rows shown
    bool propresEnTete_ = false;
    int decalage_ = 0;  // the height the own rows take above the template's
    // Guarded: a window may delete one of its controls, and the panel's children go before the
    // window's own members when it closes.
    QList<QPointer<QLabel>> libellesPropres_;
    QList<QPointer<QWidget>> controlesPropres_;
    QList<QPointer<QWidget>> valeursSelection_;
    QList<QPointer<QAbstractItemView>> grillesMenu_;  // the template's grid's pop-up and Enter
    // The grid (of grillesMenu_) `o` is, or whose viewport it is; nullptr for any other object.
    QAbstractItemView* grilleMenu(QObject* o) const;
    QList<QPointer<QWidget>> valeursApres_;

    QAction* makeAction(const QString& caption, const QString& hint, const QKeySequence& shortcut,
                        bool enabled);
    QAction* makeSeparator();
    void onGridRowChanged(const QModelIndex& current);
    // Positionner; when no row has the identifier, the row at `rangSiAbsente` (1-based, the last one
    // past the end) when it is above 0, else the first.
    void positionner(std::int64_t id, int rangSiAbsente);
    // The place to stand on when the row `id` is gone: the deleted row's while Supprimer runs, else 0.
    int rangApresSuppression(std::int64_t id) const;
    void applyRowLayout();
    // The window's own controls at their places, and the panel as high as the rows it shows; shown
    // or hidden too when `visibilite` (a window may hide the whole panel: a resize leaves it so).
    void placerControlesPropres(bool visibilite = false);
    bool libellePropre(QObject* o) const;
    bool controlePropre(QObject* o) const;
    // Places the controls' column beyond the widest label shown.
    void alignerControles();
    db::Dataset* dataset() const { return dsGrilleVisu->Dataset(); }
};

class TfrmModeleVisu : public ListWindowBase {
    Q_OBJECT
  public:
    explicit TfrmModeleVisu(QWidget* parent = nullptr);

    // The one window of class T (or of a class derived from it), brought forward; otherwise a new one
    // with this caption, mode and options. Null when the new window closed itself (fmNone).
    template <class T>
    static T* ShowCreate(const QString& caption, TFormMode mode, TVisuOptions options,
                         bool singleInstance = true);

    // The identifier of the row after the current one (before it when the current row is the last);
    // -1 when the list is not open. The current row does not change.
    std::int64_t GetIdSuivant() const;
    // The column's sum over every row; the current row stays. Fails on a closed list.
    Currency TotalColonne(int column);
    // RefreshData under the hourglass; the cursor comes back also when RefreshData fails.
    void Actualiser();
    // Buttons of the heir's own, shown after the template's on the main tool bar.
    void AddUserToolAction(QAction* action);
    // Shows or hides the total under the grid.
    void AfficherTotal(bool visible);

    QList<QAction*> ToolBarActions() const override;

    QPlainTextEdit* mSelAvancee;
    QFrame* pnTotal;
    QLabel* lbTotal;
    TNombreCurrency* nbcTotal;

  protected:
    virtual void RefreshData() {}
    void ActionApercuAvantImpressionExecute() { Preview(); }

    void RefreshAction() override { Actualiser(); }
    void RefreshMessage() override { RefreshData(); }
    void ResizeRule() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    QList<QAction*> userActions_;
    // The advanced selection's text beside the selection combo: two rows high where the second row
    // is free beyond the sort combo, one row where a window's control stands there.
    void placerSelAvancee();
};

// ---- template code ----

template <class T>
T* ListWindowBase::openWindow(const QString& caption, const std::function<void(T&)>& prepare,
                              const QString& failureText, bool singleInstance) {
    ChildWindowHost* host = CurrentChildWindowHost();
    if (singleInstance) {
        if (T* existing = FindChildWindow<T>()) {
            if (host) host->ShowChild(existing);
            return existing;
        }
    }
    QPointer<T> window = new T(nullptr);
    bool added = false;
    try {
        // A window without a help page of its own takes the menus'; its own page, set as it was made, stays.
        if (host && window->HelpContext() == 0) window->SetHelpContext(host->MenuHelpContext());
        window->setWindowTitle(caption);
        prepare(*window);
        if (window->ClosedAtOnce()) return nullptr;
        if (host) {
            host->AddChild(window);
            added = true;
        } else {
            window->show();
            added = true;
        }
    } catch (const std::exception& e) {
        LogWindowError(failureText, QString::fromUtf8(e.what()));
    } catch (...) {
        LogWindowError(failureText, QString());
    }
    if (!window || window->ClosedAtOnce()) return nullptr;
    if (!added) {
        // The window stays open as far as it was prepared.
        if (host)
            host->AddChild(window);
        else
            window->show();
    }
    return window;
}

template <class T>
T* TfrmModeleVisu::ShowCreate(const QString& caption, TFormMode mode, TVisuOptions options,
                              bool singleInstance) {
    T* window = openWindow<T>(
        caption,
        [&](T& w) {
            w.SetFormMode(mode);
            if (!w.ClosedAtOnce()) w.SetVisuOptions(options);
        },
        QStringLiteral("PILVO : Impossible d'ouvrir la fenêtre de visualisation"), singleInstance);
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    return window;
}

}  // namespace qor
