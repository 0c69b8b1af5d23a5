/*
 * Builds and runs windows with a tree on the left and a detail grid on the right. The base
 * constructor creates the widgets inside a splitter, which each of the two concrete templates then
 * puts in its own layout. Selecting a tree node or a grid row ends in the heirs' virtual handlers,
 * and so does a refresh, by action or by posted event. Showing, resizing, a model reset or a
 * change in the column count lead to RedimensionnerColonne, which gives one grid column the free
 * width. Node data lives in a map beside the tree, so the two must be emptied together.
 */
#include "framework/ui/tree_list_window.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QVBoxLayout>

#include "framework/ui/grid_rows.h"
#include "framework/ui/whole_titles.h"

namespace qor {

namespace {

// Hands the label back through `titleLabel` and leaves the panel with a vertical layout holding
// only the title. The caller adds its own content through panel->layout(), which therefore lands
// under the title.
QFrame* titledPanel(QWidget* parent, const QString& title, QLabel*& titleLabel) {
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::StyledPanel);
    titleLabel = new QLabel(title, panel);
    titleLabel->setFrameShape(QFrame::Panel);
    titleLabel->setFrameShadow(QFrame::Raised);
    titleLabel->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleLabel);
    return panel;
}

}  // namespace

TreeListWindowBase::TreeListWindowBase(QWidget* parent, const QString& detailTitle)
    : MergingChildWindow(parent) {
    ActionActualiser = new QAction(QStringLiteral("&Actualiser"), this);
    ActionActualiser->setToolTip(QStringLiteral("Actualiser"));
    ActionActualiser->setStatusTip(
        QStringLiteral("Actualiser les informations concernant les documents de reversement"));
    ActionActualiser->setShortcut(QKeySequence(Qt::Key_F5));
    // F5 answers only while the focus is in this window or one of its children, so several open
    // list windows can each have it without clashing. That context needs the action to be added to
    // the window itself, as addAction does below.
    ActionActualiser->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ActionActualiser->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    // Hidden until SetFormMode receives a mode other than fmNone; the handler tests the visibility
    // again, so a trigger before that does nothing.
    ActionActualiser->setVisible(false);
    addAction(ActionActualiser);
    connect(ActionActualiser, &QAction::triggered, this, guarded([this] {
                if (ActionActualiser->isVisible()) ActionActualiserExecute();
            }));
    separator_ = new QAction(this);
    separator_->setSeparator(true);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    pnMaitre = titledPanel(splitter_, QStringLiteral("Titre de l'arbre"), lbTitreMaitre);
    tvMaitre = new QTreeWidget(pnMaitre);
    tvMaitre->setHeaderHidden(true);
    tvMaitre->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvMaitre->setContextMenuPolicy(Qt::ActionsContextMenu);
    tvMaitre->addAction(ActionActualiser);  // pmMaitre: Actualiser, the default item
    // The template's main menu, merged into the main window's bar while the window is active.
    auto* mainMenu = new QMenuBar(this);
    mainMenu->setObjectName(QStringLiteral("MainMenu"));
    mainMenu->hide();
    mainMenu->addMenu(QStringLiteral("Sélection"))->addAction(ActionActualiser);
    pnMaitre->layout()->addWidget(tvMaitre);

    pnDetail = titledPanel(splitter_, detailTitle, lbTitreDetail);
    DBGrilleDetail = new QTableView(pnDetail);
    DBGrilleDetail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrilleDetail->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrilleDetail->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrilleDetail->verticalHeader()->hide();
    SetNormalRowHeight(DBGrilleDetail);
    dsGrilleDetail = new DatasetTableModel(this);
    DBGrilleDetail->setModel(dsGrilleDetail);
    // The columns keep their widths across a re-read, before the free width is shared out again.
    SuiviTitres::De(DBGrilleDetail->horizontalHeader())->Suivre();
    pmDetails = new QMenu(this);
    DBGrilleDetail->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrilleDetail, &QWidget::customContextMenuRequested, this, guarded([this](const QPoint& at) {
                if (!pmDetails->actions().isEmpty())
                    pmDetails->popup(DBGrilleDetail->viewport()->mapToGlobal(at));
            }));
    // Must come after setModel, which gives the grid a new selection model. Grid rows count from 0
    // and records from 1: selecting row 4 moves the dataset to record 5. The heir's handler also
    // runs when no row is current or no dataset is open, so it can't assume a record.
    connect(DBGrilleDetail->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            guarded([this](const QModelIndex& current) {
                if (db::Dataset* ds = dsGrilleDetail->Dataset(); ds && ds->Active() && current.isValid())
                    ds->SetRecNo(current.row() + 1);
                dsGrilleDetailDataChange();
            }));
    suivreModeleDetail();
    // The header follows whatever model the grid is given, so a change of its columns is seen even for
    // a model the window set after the template's.
    connect(DBGrilleDetail->horizontalHeader(), &QHeaderView::sectionCountChanged, this,
            [this] { RunGuarded([this] { RedimensionnerColonne(); }); });
    pnDetail->layout()->addWidget(DBGrilleDetail);
    auto* totalPanel = new QWidget(pnDetail);
    auto* totalLayout = new QHBoxLayout(totalPanel);
    totalLayout->setContentsMargins(4, 2, 4, 2);
    totalLayout->addStretch(1);
    lbTotal = new QLabel(QStringLiteral("Total"), totalPanel);
    lbValeurTotal = new QLabel(QStringLiteral("0.00"), totalPanel);
    lbValeurTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totalLayout->addWidget(lbTotal);
    totalLayout->addWidget(lbValeurTotal);
    pnDetail->layout()->addWidget(totalPanel);
    // Pane 1 is the detail: when the window grows, the extra width goes to the grid and the tree
    // keeps its own.
    splitter_->setStretchFactor(1, 1);
    attachChangeHandler();
}

// The handlers are cut first because clearing the tree changes its current item, and by now the
// heir's part of the object is already gone. The data objects go after the nodes they belong to.
TreeListWindowBase::~TreeListWindowBase() {
    QObject::disconnect(changeHandler_);
    QObject::disconnect(resetHandler_);
    tvMaitre->clear();
    nodeData_.clear();
}

// Keeps the connection in changeHandler_ so that ViderArbre and the destructor can cut this one
// alone.
void TreeListWindowBase::attachChangeHandler() {
    changeHandler_ = connect(tvMaitre, &QTreeWidget::currentItemChanged, this,
                             guarded([this](QTreeWidgetItem* current) { tvMaitreChange(current); }));
}

QList<QAction*> TreeListWindowBase::ToolBarActions() const {
    return {separator_, ActionActualiser};
}

void TreeListWindowBase::SetFormMode(TFormMode mode) {
    formMode_ = mode;
    if (mode == fmNone) {
        // Set before closing, because openTree reads it afterwards to avoid adding or showing the
        // window.
        closedAtOnce_ = true;
        CloseWindow();
        return;
    }
    ActionActualiser->setVisible(true);
    dsGrilleDetailDataChange();
}

// A window may show its own model in the grid instead of the template's: the free width follows
// whatever the grid shows, and is shared out again each time that model is reset.
void TreeListWindowBase::suivreModeleDetail() {
    QAbstractItemModel* model = DBGrilleDetail->model();
    // One model is followed at a time. Without this test, each call would drop and remake the same
    // connection; the QPointer turns null if the followed model is destroyed.
    if (model == modeleSuivi_.data()) return;
    QObject::disconnect(resetHandler_);
    modeleSuivi_ = model;
    if (model)
        resetHandler_ = connect(model, &QAbstractItemModel::modelReset, this,
                                [this] { RunGuarded([this] { RedimensionnerColonne(); }); });
}

void TreeListWindowBase::RedimensionnerColonne() {
    // The grid may have received another model since the last call, so the reset connection is
    // brought up to date first.
    suivreModeleDetail();
    QAbstractItemModel* model = DBGrilleDetail->model();
    if (!model) return;
    QHeaderView* header = DBGrilleDetail->horizontalHeader();
    const int count = model->columnCount();
    // A column outside the model, such as -1, turns the sharing off and leaves the widths as they
    // are.
    if (columnToResize_ < 0 || columnToResize_ >= count) return;
    int others = 0;
    for (int c = 0; c < count; ++c)
        if (c != columnToResize_ && !header->isSectionHidden(c)) others += header->sectionSize(c);
    // Never narrower than its title, however narrow the window.
    const QString titre = model->headerData(columnToResize_, Qt::Horizontal).toString();
    // The floor is 64 pixels or the title's width, whichever is larger. With a grid 800 wide, 4
    // columns and 300 taken by the other visible ones, the column gets 800 - 300 - 4 - 29 = 467.
    // With a grid of 400 and 350 taken, the sum gives 17 and the floor applies. Hidden columns add
    // no width but still count in `count`.
    const int moins = std::max(64, titre.trimmed().isEmpty() ? 0 : LargeurTitre(*header, titre));
    header->resizeSection(columnToResize_, std::max(moins, DBGrilleDetail->width() - others - count - 29));
}

// Giving a node a second object frees the first. The map doesn't watch the tree: an object stays
// until it is replaced, ViderArbre runs or the window is destroyed.
void TreeListWindowBase::SetNodeData(QTreeWidgetItem* node, std::unique_ptr<TreeNodeData> object) {
    nodeData_[node] = std::move(object);
}

// Returns null for a node that was given no object, so callers must test the result. The window
// keeps ownership.
TreeNodeData* TreeListWindowBase::NodeData(QTreeWidgetItem* node) const {
    const auto it = nodeData_.find(node);
    return it == nodeData_.end() ? nullptr : it->second.get();
}

// As the handler is cut during the clearing, tvMaitreChange isn't told that no node is current any
// more; a heir that wants its detail emptied does it itself.
void TreeListWindowBase::ViderArbre() {
    QObject::disconnect(changeHandler_);
    tvMaitre->clear();
    nodeData_.clear();
    attachChangeHandler();
}

bool TreeListWindowBase::event(QEvent* e) {
    if (e->type() == kRefreshListEvent) {
        // Calls the handler directly, so unlike the action it refreshes even while the action is
        // hidden.
        RunGuarded([this] { ActionActualiserExecute(); });
        return true;
    }
    return MergingChildWindow::event(e);
}

void TreeListWindowBase::resizeEvent(QResizeEvent* e) {
    MergingChildWindow::resizeEvent(e);
    RunGuarded([this] {
        // The splitter goes first, since the free width of the column is worked out from the
        // grid's width.
        placerSeparation();
        RedimensionnerColonne();
    });
}

// The tree is a narrow column beside the grid, which takes the rest, once the window first has its
// width: left to the size hints, the two panes would share the window in halves.
void TreeListWindowBase::placerSeparation() {
    if (splitterPlaced_ || !isVisible() || splitter_->orientation() != Qt::Horizontal) return;
    const int total = splitter_->width();
    // Too narrow to split yet; the flag stays false and a later resize tries again.
    if (total < 200) return;
    // Without a width of its own, the tree takes 300 of 1200 pixels, or 200 of 600. With a
    // requested 350 in a total of 400 it gets 300, so the grid keeps at least 100.
    const int arbre = largeurArbre_ > 0 ? std::min(largeurArbre_, total - 100) : std::min(300, total / 3);
    splitter_->setSizes({arbre, total - arbre});
    // From here on resizes leave the split alone, which preserves a position the user dragged.
    splitterPlaced_ = true;
}

// A negative width counts as 0 and brings back the default rule. The split is redone at once if
// the window is visible, otherwise when it is shown, and replaces any position the user had set.
void TreeListWindowBase::SetLargeurArbre(int largeur) {
    largeurArbre_ = std::max(0, largeur);
    splitterPlaced_ = false;
    placerSeparation();
}

void TreeListWindowBase::showEvent(QShowEvent* e) {
    MergingChildWindow::showEvent(e);
    RunGuarded([this] {
        if (ChildWindowHost* host = CurrentChildWindowHost(); host && host->ChildWindows().contains(this)) {
            host->PlaceChild(this);
            // The menus' help page serves a window that has none of its own.
            if (HelpContext() == 0) SetHelpContext(host->MenuHelpContext());
        }
        // Resizes received before the window was visible were ignored by placerSeparation, so the
        // split is tried again here.
        placerSeparation();
        RedimensionnerColonne();
    });
}

TfrmModeleArbreVisu::TfrmModeleArbreVisu(QWidget* parent)
    : TreeListWindowBase(parent, QStringLiteral("Titre de la partie Détail")) {
    setObjectName(QStringLiteral("frmModeleArbreVisu"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the splitter to this layout is what makes it fill the window; the base constructor
    // leaves it without one.
    layout->addWidget(splitter());
}

TfrmModeleVisuArbreAOnglet::TfrmModeleVisuArbreAOnglet(QWidget* parent)
    : TreeListWindowBase(parent, QStringLiteral("Titre de la partie détail")) {
    setObjectName(QStringLiteral("frmModeleVisuArbreAOnglet"));
    pcDocument = new QTabWidget(this);
    tsOnglet1 = new QWidget(pcDocument);
    auto* pageLayout = new QVBoxLayout(tsOnglet1);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    // Moves the splitter from the window to the page, so tree and grid show and hide with the
    // first tab.
    pageLayout->addWidget(splitter());
    pcDocument->addTab(tsOnglet1, QString());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcDocument);
}

}  // namespace qor
