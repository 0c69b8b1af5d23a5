// The plain list template over a million-row table: the first screen reads one page, scrolling to
// the end reads the next, re-reading comes back to the current row without reading the whole table,
// the search box filters on the server, and the row helpers see rows not read yet.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/ui/list_window.h"
#include "framework/ui/tests/support_application.h"
#include "platform/db/paged_query.h"

using namespace qor;

namespace {

constexpr int kRows = 1000000;

class TfrmVisuMillion : public TfrmModeleVisu {
  public:
    db::PagedQuery liste;
    std::function<void()> onDelete;

    explicit TfrmVisuMillion(db::Connection& connection) : TfrmModeleVisu(nullptr), liste(&connection) {
        cbSelection->clear();
        cbSelection->addItems({"Tout", "Un libellé"});
        liste.SetSQL("SELECT ID, LIBELLE, MONTANT FROM T_MILLION WHERE (:filtre = '' OR LIBELLE LIKE :motif)",
                     {{"ID"}});
        liste.SetDisplayHandler("MONTANT", [](const db::Field& f) { return f.AsString() + " €"; });
        dsGrilleVisu->SetDataset(&liste);
        SetFormMode(fmReadWrite);
        RefreshData();
    }
    ~TfrmVisuMillion() override { dsGrilleVisu->SetDataset(nullptr); }
    using TfrmModeleVisu::RefreshData;

  protected:
    void Delete() override {
        if (onDelete) onDelete();
    }
    void RefreshData() override {
        const QString filtre = cbSelection->currentIndex() > 0 ? cbSearch->currentText() : QString();
        RelireListe([&] {
            liste.ParamByName("filtre").SetAsString(filtre);
            liste.ParamByName("motif").SetAsString(filtre + "%");
            liste.Open();
        });
    }
};

class PagedList : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication();
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
        admin->Execute("USE `" + qor::testing::TestDatabase::Instance().Name() + "`");
        admin->Execute("DROP TABLE IF EXISTS T_MILLION");
        admin->Execute("CREATE TABLE T_MILLION (ID INT PRIMARY KEY, LIBELLE VARCHAR(30) NOT NULL, "
                       "MONTANT DECIMAL(15,2)) ENGINE=MyISAM");
        // Filled by the server from its sequence table (no row travels), into the engine that takes a
        // million rows fastest: the list reads it as it reads any table.
        admin->Execute("INSERT INTO T_MILLION SELECT seq, CONCAT('Ligne ', seq), seq / 100 FROM seq_1_to_1000000");
    }

    void SetUp() override {
        dm = std::make_unique<TdmMain>();
        dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
        SetDmMain(dm.get());
        window = std::make_unique<TfrmVisuMillion>(dm->MyConnection());
        window->resize(900, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
    }

    void TearDown() override {
        window.reset();
        SetDmMain(nullptr);
    }

    int pageSize() const { return window->liste.PageSize(); }
    int gridRows() const { return window->dsGrilleVisu->rowCount(); }

    std::unique_ptr<TdmMain> dm;
    std::unique_ptr<TfrmVisuMillion> window;
};

}  // namespace

TEST_F(PagedList, FirstScreenReadsOnePageAndScrollingReadsTheNext) {
    EXPECT_EQ(window->liste.RowsFetched(), pageSize());
    EXPECT_EQ(gridRows(), pageSize());
    EXPECT_EQ(window->GetIdCourant(), 1);
    EXPECT_EQ(window->DBGrid_VisuListe->currentIndex().row(), 0);
    EXPECT_EQ(window->dsGrilleVisu->index(2, 2).data().toString(), "0.03 €");

    window->DBGrid_VisuListe->scrollToBottom();
    QCoreApplication::processEvents();
    const std::int64_t fetched = window->liste.RowsFetched();
    EXPECT_GT(fetched, pageSize());
    EXPECT_LE(fetched, 3 * pageSize());
    EXPECT_EQ(gridRows(), fetched);
    EXPECT_EQ(window->dsGrilleVisu->index(gridRows() - 1, 0).data().toInt(), gridRows());
}

TEST_F(PagedList, RereadingComesBackToTheCurrentRowReadingOnlyUpToIt) {
    window->DBGrid_VisuListe->scrollToBottom();
    QCoreApplication::processEvents();
    const int row = pageSize() + 37;
    window->DBGrid_VisuListe->setCurrentIndex(window->dsGrilleVisu->index(row, 0));
    ASSERT_EQ(window->GetIdCourant(), row + 1);

    // Another user adds a row before it: it moves one row down and stays current.
    {
        auto other = qor::testing::TestDatabase::Instance().ConnectApp();
        other->Execute("INSERT INTO T_MILLION VALUES (0, 'Ligne 0', 0)");
    }
    const std::int64_t before = window->liste.RowsFetched();
    window->Actualiser();
    EXPECT_EQ(window->GetIdCourant(), row + 1);
    EXPECT_EQ(window->DBGrid_VisuListe->currentIndex().row(), row + 1);
    // The rows up to it, and one page more when the grid shows it near the end of the rows held.
    EXPECT_LE(window->liste.RowsFetched() - before, row + 2 + pageSize());
    dm->MyConnection().Execute("DELETE FROM T_MILLION WHERE ID = 0");
}

// The last row read deleted through the action Supprimer: the list reads on to the row that followed.
TEST_F(PagedList, AfterADeletionTheRowThatFollowedIsReadAndCurrent) {
    const int row = pageSize() - 1;
    window->DBGrid_VisuListe->setCurrentIndex(window->dsGrilleVisu->index(row, 0));
    ASSERT_EQ(window->GetIdCourant(), row + 1);
    bool supprimee = false;
    window->onDelete = [&] {
        dm->MyConnection().Execute(QStringLiteral("DELETE FROM T_MILLION WHERE ID = %1").arg(row + 1));
        supprimee = true;
        window->Actualiser();
    };
    window->ActionSupprimer->setEnabled(true);
    window->ActionSupprimer->trigger();
    ASSERT_TRUE(supprimee);
    EXPECT_EQ(window->GetIdCourant(), row + 2);
    EXPECT_EQ(window->DBGrid_VisuListe->currentIndex().row(), row);
    dm->MyConnection().Execute(QStringLiteral("INSERT INTO T_MILLION VALUES (%1, 'Ligne %1', %1 / 100)").arg(row + 1));
}

TEST_F(PagedList, RowHelpersReachRowsNotReadYet) {
    window->Positionner(5000);
    EXPECT_EQ(window->GetIdCourant(), 5000);
    EXPECT_EQ(window->DBGrid_VisuListe->currentIndex().row(), 4999);
    EXPECT_GE(gridRows(), 5000);
    EXPECT_LE(gridRows(), 5000 + pageSize());
    EXPECT_EQ(window->GetIdSuivant(), 5001);  // the next page is read for it
    EXPECT_EQ(window->GetIdCourant(), 5000);
    // The total of every row, computed by the server: 0.01 + ... + 10 000.00.
    EXPECT_EQ(window->TotalColonne(2), *Currency::parse("5000005000.00"));
    EXPECT_LT(window->liste.RowsFetched(), 6000);

    window->Positionner(kRows + 1);  // no such row: the first one
    EXPECT_EQ(window->GetIdCourant(), 1);
}

TEST_F(PagedList, TheSearchBoxFiltersOnTheServer) {
    window->SetVisuOptions(voSelectionner);
    window->cbSelection->setCurrentIndex(1);
    window->cbSearch->setCurrentText("Ligne 9999");
    window->Actualiser();
    // 9999, 99990 to 99999 and 999900 to 999999.
    EXPECT_EQ(gridRows(), 111);
    EXPECT_FALSE(window->dsGrilleVisu->canFetchMore(QModelIndex()));
    EXPECT_EQ(window->GetIdCourant(), 9999);
    // Back to every row: the rows up to the current one are read again, in one statement.
    window->cbSelection->setCurrentIndex(0);
    window->Actualiser();
    EXPECT_EQ(window->GetIdCourant(), 9999);
    EXPECT_GE(gridRows(), 9999);
    EXPECT_LE(gridRows(), 9999 + pageSize());
}

TEST_F(PagedList, AGridModelOutlivingItsQueryShowsNothing) {
    auto query = std::make_unique<db::PagedQuery>(&dm->MyConnection());
    query->SetPageSize(10);
    query->SetSQL("SELECT ID, LIBELLE FROM T_MILLION", {{"ID", true}});
    DatasetTableModel model;
    model.SetDataset(query.get());
    query->Open();
    EXPECT_EQ(model.rowCount(), 10);
    EXPECT_EQ(model.index(0, 0).data().toInt(), kRows);
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));
    query.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
}
