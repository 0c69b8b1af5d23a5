// The tabbed and tree list templates: their openers, page operations, refresh, and the tree's
// owned node data.
#include <gtest/gtest.h>

#include "framework/ui/tests/support_application.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QSplitter>
#include <QTest>
#include <QStandardItemModel>
#include <QToolBar>

#include "framework/ui/list_window_tabbed.h"
#include "framework/ui/tree_list_window.h"

using namespace qor;

namespace {

// Opens list windows through their static ShowCreate functions inside a real main window and
// checks what the user would see. Small subclasses override the protected hooks to record calls,
// such as refreshed pages, tree changes and live node data, which the tests read back. The fixture
// installs a child window host before any window opens, and ShowCreate's windows are then found
// through that host. Closing and layout partly happen in posted events, so the tests flush these
// before they count windows or measure widths.
void ensureApplication() {
    qor::testing::EnsureApplication();
}

// Deferred deletions are sent explicitly, to every receiver, because processEvents alone need not
// deliver them outside an event loop. The second call then runs what is still posted, such as
// layout work.
void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class TfrmOnglets : public TfrmModeleVisuAOnglet {
  public:
    std::vector<int> refreshedPages, changedPages;
    // Sampled inside RefreshData, the only moment the cursor can be observed; each refresh
    // overwrites it, so it tells about the last one.
    bool waitCursorWhileRefreshing = false;
    explicit TfrmOnglets(QWidget* parent = nullptr) : TfrmModeleVisuAOnglet(parent) {
        pcVisuOnglet->addTab(new QWidget, "Page 2");
    }

  protected:
    void OngletChange(int page) override { changedPages.push_back(page); }
    void Add() override {}
    void Delete() override {}
    void Modify() override {}
    void View() override {}
    void Print() override {}
    void Preview() override {}
    void RefreshData(int page) override {
        refreshedPages.push_back(page);
        waitCursorWhileRefreshing = QApplication::overrideCursor() != nullptr;
    }
};

// Counts itself in on construction and out on destruction, so the referenced counter shows whether
// node data was really freed.
class Compteur : public TreeNodeData {
  public:
    explicit Compteur(int& alive) : alive_(alive) { ++alive_; }
    ~Compteur() override { --alive_; }

  private:
    int& alive_;
};

class TfrmArbre : public TfrmModeleArbreVisu {
  public:
    int refreshes = 0, changes = 0, nodesAlive = 0;
    using TfrmModeleArbreVisu::TfrmModeleArbreVisu;
    // Expects an empty tree: only then is item 1 "Deux". Making it current is what sets off
    // tvMaitreChange.
    void Remplir() {
        for (const char* name : {"Un", "Deux", "Trois"}) {
            auto* node = new QTreeWidgetItem(tvMaitre, {name});
            SetNodeData(node, std::make_unique<Compteur>(nodesAlive));
        }
        tvMaitre->setCurrentItem(tvMaitre->topLevelItem(1));
    }

  protected:
    void RefreshData() override { ++refreshes; }
    void tvMaitreChange(QTreeWidgetItem*) override { ++changes; }
};

// A tree of its own width.
class TfrmArbreEtroit : public TfrmArbre {
  public:
    explicit TfrmArbreEtroit(QWidget* parent = nullptr) : TfrmArbre(parent) { SetLargeurArbre(193); }
};

class TfrmArbreOnglets : public TfrmModeleVisuArbreAOnglet {
  public:
    using TfrmModeleVisuArbreAOnglet::TfrmModeleVisuArbreAOnglet;
};

class ListVariants : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override {
        main.resize(900, 600);
        area = new QMdiArea(&main);
        main.setCentralWidget(area);
        toolBar = main.addToolBar("principale");
        host = std::make_unique<MdiChildWindowHost>(area, toolBar, 5);
        SetChildWindowHost(host.get());
        main.show();
    }
    // The windows are closed and freed while the host is still installed; the global pointer is
    // then cleared before the fixture destroys the host.
    void TearDown() override {
        area->closeAllSubWindows();
        flushDeletes();
        SetChildWindowHost(nullptr);
    }
    QMainWindow main;
    QMdiArea* area = nullptr;
    QToolBar* toolBar = nullptr;
    // Declared last, so destroyed first, while the area and tool bar it was given, both owned by
    // main, still exist.
    std::unique_ptr<MdiChildWindowHost> host;
};

}  // namespace

TEST_F(ListVariants, TabbedOperationsReceiveTheActivePage) {
    TfrmModeleVisuAOnglet::ShowCreate<TfrmOnglets>("Ecritures", fmReadWrite, voSelectionner);
    // Another title and mode for the same type: the window already open is kept, with its first
    // title and mode.
    TfrmModeleVisuAOnglet::ShowCreate<TfrmOnglets>("Autre", fmReadOnly, 0);
    ASSERT_EQ(host->ChildWindows().size(), 1);
    auto* w = dynamic_cast<TfrmOnglets*>(host->ChildWindows().first());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Ecritures");
    EXPECT_EQ(w->FormMode(), fmReadWrite);
    EXPECT_EQ(w->lbSelection->text(), "Sélectionner");  // no accelerators on the tabbed template
    EXPECT_TRUE(w->cbSelection->isVisible());

    w->pcVisuOnglet->setCurrentIndex(1);
    EXPECT_EQ(w->changedPages, std::vector<int>{1});
    w->ActionActualiser->trigger();
    // This refresh arrives only once events are processed. Page 1 is thus recorded twice, once for
    // the action and once for the post.
    PostRefresh(w);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->refreshedPages, (std::vector<int>{1, 1}));
    EXPECT_FALSE(w->waitCursorWhileRefreshing);
}

TEST_F(ListVariants, TabbedWindowWithoutAccessClosesAtOnce) {
    TfrmModeleVisuAOnglet::ShowCreate<TfrmOnglets>("Ecritures", fmNone, voSelectionner);
    flushDeletes();
    EXPECT_TRUE(host->ChildWindows().isEmpty());
}

TEST_F(ListVariants, TreeOpenersRefreshAndOwnedNodeData) {
    TfrmModeleArbreVisu::ShowCreate<TfrmArbre>("Fiches", fmReadOnly);
    TfrmModeleArbreVisu::ShowCreate<TfrmArbre>("Encore", fmReadWrite);
    // With fmNone no window may remain, so after three openings only the first "Fiches" counts.
    TfrmModeleArbreVisu::ShowCreate<TfrmArbreOnglets>("Journal", fmNone);
    flushDeletes();
    ASSERT_EQ(host->ChildWindows().size(), 1);
    auto* w = dynamic_cast<TfrmArbre*>(host->ChildWindows().first());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Fiches");
    EXPECT_TRUE(w->ActionActualiser->isVisible());
    EXPECT_EQ(toolBar->actions(), w->ToolBarActions());
    // Shown, the tree is the narrow column and the grid takes the rest of the window.
    flushDeletes();
    EXPECT_LE(w->pnMaitre->width(), 300);
    // The factor is 1.5 in whole numbers: beside a tree of 300 pixels the detail must exceed 450.
    EXPECT_GT(w->pnDetail->width(), w->pnMaitre->width() * 3 / 2);

    w->ActionActualiser->trigger();
    // Exactly one, so opening the window, even twice, runs no refresh by itself.
    EXPECT_EQ(w->refreshes, 1);

    w->Remplir();
    EXPECT_EQ(w->nodesAlive, 3);
    // A baseline rather than a fixed count: it must stay equal while the tree is emptied and grow
    // when it is filled again.
    const int changes = w->changes;
    EXPECT_GT(changes, 0);
    w->ViderArbre();
    EXPECT_EQ(w->nodesAlive, 0);
    EXPECT_EQ(w->tvMaitre->topLevelItemCount(), 0);
    EXPECT_EQ(w->changes, changes);  // emptying the tree runs no change handler
    w->Remplir();
    EXPECT_GT(w->changes, changes);  // the handler is attached again
}

TEST_F(ListVariants, TreeWithTabsOpensOnce) {
    TfrmModeleVisuArbreAOnglet::ShowCreate<TfrmArbreOnglets>("Journal", fmReadWrite);
    TfrmModeleVisuArbreAOnglet::ShowCreate<TfrmArbreOnglets>("Journal", fmReadWrite);
    ASSERT_EQ(host->ChildWindows().size(), 1);
    auto* w = dynamic_cast<TfrmArbreOnglets*>(host->ChildWindows().first());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lbTitreDetail->text(), "Titre de la partie détail");
    // A tab widget keeps its pages in an inner stack, so the widget itself is two parents up.
    EXPECT_EQ(w->tsOnglet1->parentWidget()->parentWidget(), w->pcDocument);
}

// A window that shows its own rows in the detail grid: the chosen column still takes the width the
// others leave, and takes it again when those rows are read afresh.
class TfrmArbreModelePropre : public TfrmModeleArbreVisu {
  public:
    // Has no value until the first RefreshData creates the model, so Lire may run only after that.
    QStandardItemModel* lignes;
    using TfrmModeleArbreVisu::TfrmModeleArbreVisu;
    void Lire(const QStringList& titres) {
        // Clearing resets the model and drops its headers as well as its rows, so the titles must
        // be set again each time.
        lignes->clear();
        lignes->setHorizontalHeaderLabels(titres);
        lignes->appendRow({new QStandardItem("1"), new QStandardItem("Dupont"), new QStandardItem("12.00")});
    }

  protected:
    void RefreshData() override {
        // True on the first refresh only; later ones keep the same model and just read the rows
        // again. Column 1, counted from zero, is "Nom".
        if (!DBGrilleDetail->model() || DBGrilleDetail->model() == dsGrilleDetail) {
            lignes = new QStandardItemModel(this);
            DBGrilleDetail->setModel(lignes);
            SetColumnToResize(1);
        }
        Lire({"Code", "Nom", "Montant"});
    }
};

// Needs a grid that has a model. Visible columns of 60, 300 and 80 give 440; hiding the last gives
// 360.
int largeurOccupee(QTableView* grille) {
    int total = 0;
    for (int c = 0; c < grille->model()->columnCount(); ++c)
        if (!grille->isColumnHidden(c)) total += grille->columnWidth(c);
    return total;
}

TEST_F(ListVariants, TreeWindowWithItsOwnModelGivesTheFreeWidthToItsColumn) {
    TfrmModeleArbreVisu::ShowCreate<TfrmArbreModelePropre>("Paiements", fmReadOnly);
    flushDeletes();
    ASSERT_EQ(host->ChildWindows().size(), 1);
    auto* w = dynamic_cast<TfrmArbreModelePropre*>(host->ChildWindows().first());
    ASSERT_NE(w, nullptr);
    // Needed because the own model is installed by RefreshData, not by opening the window.
    w->ActionActualiser->trigger();
    flushDeletes();
    QTableView* grille = w->DBGrilleDetail;
    ASSERT_EQ(grille->model(), w->lignes);
    const int libre = grille->viewport()->width();
    ASSERT_GT(libre, 400);
    // The column fills the grid: no wide blank on the right, no scroll bar.
    EXPECT_GT(grille->columnWidth(1), grille->columnWidth(0));
    // With 600 pixels free, a total from 560 to 600 passes.
    EXPECT_GE(largeurOccupee(grille), libre - 40);
    EXPECT_LE(largeurOccupee(grille), libre);

    // Read afresh (the model reset), the column is measured again.
    grille->setColumnWidth(1, 50);
    // No events are processed before the checks, so the new width must be in place as soon as it
    // is asked for.
    w->Lire({"Code", "Nom", "Montant"});
    EXPECT_GE(largeurOccupee(grille), libre - 40);
    EXPECT_LE(largeurOccupee(grille), libre);
}

// A window that gives its tree a width of its own gets it once shown; the others get a third of the
// window, at most 300 pixels.
TEST_F(ListVariants, ATreeTakesTheWidthItsWindowGivesIt) {
    // Returns the tree's width and the splitter's, or two zeros when either is not found. It uses
    // EXPECT because a fatal assertion cannot return from a function that yields a value.
    const auto largeurs = [&](auto ouvrir) {
        ouvrir();
        flushDeletes();
        EXPECT_EQ(host->ChildWindows().size(), 1);
        auto* w = dynamic_cast<TfrmArbre*>(host->ChildWindows().value(0));
        if (!w) return std::pair{0, 0};
        // Climbs from the tree to the nearest splitter, however deeply the tree is nested in
        // panels.
        QWidget* s = w->tvMaitre->parentWidget();
        while (s && !qobject_cast<QSplitter*>(s)) s = s->parentWidget();
        if (!s) return std::pair{0, 0};
        const auto r = std::pair{qobject_cast<QSplitter*>(s)->sizes().value(0), s->width()};
        // The widths are read first, since this frees the window. It must be gone before the next
        // opening, which again expects a single child.
        area->closeAllSubWindows();
        flushDeletes();
        return r;
    };
    const auto [etroit, total1] = largeurs([] { TfrmModeleArbreVisu::ShowCreate<TfrmArbreEtroit>("Fiches", fmReadOnly); });
    ASSERT_GT(total1, 300);
    EXPECT_EQ(etroit, 193);
    const auto [arbre, total2] = largeurs([] { TfrmModeleArbreVisu::ShowCreate<TfrmArbre>("Autres", fmReadOnly); });
    // Also rules out the two zeros, which would otherwise satisfy the next check, as a third of 0
    // is 0.
    ASSERT_GT(total2, 300);
    // A splitter 840 pixels wide gives 280; from 900 on the limit of 300 applies.
    EXPECT_EQ(arbre, std::min(300, total2 / 3));
}
