#pragma once
// Tree list templates: a tree on the left (the documents' hierarchy) and a detail grid on the right,
// with a refresh action only. TfrmModeleArbreVisu is the plain one; TfrmModeleVisuArbreAOnglet puts
// the tree and the grid on the first page of a page control. Tree nodes may carry a data object that
// the window owns until the tree is emptied.
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <memory>
#include <unordered_map>

#include "framework/form_modes.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/list_window.h"

namespace qor {

// Base of the data objects a window attaches to its tree nodes.
class TreeNodeData {
  public:
    virtual ~TreeNodeData() = default;
};

class TreeListWindowBase : public MergingChildWindow {
    Q_OBJECT
  public:
    ~TreeListWindowBase() override;

    TFormMode FormMode() const { return formMode_; }
    // fmNone closes the window at once; otherwise the refresh action shows.
    void SetFormMode(TFormMode mode);
    int ColumnToResize() const { return columnToResize_; }
    void SetColumnToResize(int column) { columnToResize_ = column; }
    bool ClosedAtOnce() const { return closedAtOnce_; }
    void RedimensionnerColonne();

    // Attaches a data object to a node (the window owns it until the tree is emptied).
    void SetNodeData(QTreeWidgetItem* node, std::unique_ptr<TreeNodeData> object);
    TreeNodeData* NodeData(QTreeWidgetItem* node) const;
    // Empties the tree and frees the nodes' data objects, without running the tree's change handler.
    void ViderArbre();

    QList<QAction*> ToolBarActions() const override;

    QAction* ActionActualiser;
    QFrame* pnMaitre;
    QLabel* lbTitreMaitre;
    QTreeWidget* tvMaitre;
    QFrame* pnDetail;
    QLabel* lbTitreDetail;
    QTableView* DBGrilleDetail;
    DatasetTableModel* dsGrilleDetail;
    QLabel* lbTotal;
    QLabel* lbValeurTotal;
    QMenu* pmDetails;

  protected:
    TreeListWindowBase(QWidget* parent, const QString& detailTitle);

    // The refresh action's handler; heirs put their own.
    virtual void ActionActualiserExecute() {}
    // The data-change handler of the detail grid.
    virtual void dsGrilleDetailDataChange() {}
    // The tree's "current node changed" handler.
    virtual void tvMaitreChange(QTreeWidgetItem* node) { Q_UNUSED(node); }
    // The splitter holding the tree and the detail (the tabbed template puts it on a page).
    QSplitter* splitter() const { return splitter_; }

    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void placerSeparation();
    // The tree's width in pixels, for a window whose tree has its own; 0: a third of the window, at
    // most 300.
    void SetLargeurArbre(int largeur);

    template <class T>
    static void openTree(const QString& caption, TFormMode mode, const QString& failureText);

  private:
    TFormMode formMode_ = fmNone;
    int columnToResize_ = 0;
    bool closedAtOnce_ = false;
    QSplitter* splitter_;
    bool splitterPlaced_ = false;
    int largeurArbre_ = 0;
    QAction* separator_;
    std::unordered_map<QTreeWidgetItem*, std::unique_ptr<TreeNodeData>> nodeData_;
    QMetaObject::Connection changeHandler_;
    QPointer<QAbstractItemModel> modeleSuivi_;
    QMetaObject::Connection resetHandler_;
    void suivreModeleDetail();

    void attachChangeHandler();
};

class TfrmModeleArbreVisu : public TreeListWindowBase {
    Q_OBJECT
  public:
    explicit TfrmModeleArbreVisu(QWidget* parent = nullptr);
    template <class T>
    static void ShowCreate(const QString& caption, TFormMode mode) {
        openTree<T>(caption, mode, QStringLiteral("PILVO : Impossible d'ouvrir la fenêtre de visualisation"));
    }

  protected:
    virtual void RefreshData() = 0;
    void ActionActualiserExecute() override { RefreshData(); }
};

class TfrmModeleVisuArbreAOnglet : public TreeListWindowBase {
    Q_OBJECT
  public:
    explicit TfrmModeleVisuArbreAOnglet(QWidget* parent = nullptr);
    template <class T>
    static void ShowCreate(const QString& caption, TFormMode mode) {
        openTree<T>(caption, mode,
                    QStringLiteral("PILVO : Impossible d'ouvrir la fenêtre de visualisation arbre à onglet"));
    }

    QTabWidget* pcDocument;
    QWidget* tsOnglet1;
};

// ---- template code ----

template <class T>
void TreeListWindowBase::openTree(const QString& caption, TFormMode mode, const QString& failureText) {
    ChildWindowHost* host = CurrentChildWindowHost();
    if (T* existing = FindChildWindow<T>()) {
        if (host) host->ShowChild(existing);
        return;
    }
    QPointer<T> window = new T(nullptr);
    try {
        if (host) window->SetHelpContext(host->MenuHelpContext());
        window->setWindowTitle(caption);
        window->SetFormMode(mode);
    } catch (const std::exception& e) {
        LogWindowError(failureText, QString::fromUtf8(e.what()));
    } catch (...) {
        LogWindowError(failureText, QString());
    }
    if (!window || window->ClosedAtOnce()) return;
    if (host)
        host->AddChild(window);
    else
        window->show();
}

}  // namespace qor
