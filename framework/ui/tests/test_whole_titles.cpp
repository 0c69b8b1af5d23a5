// Column titles read whole: a window that sets its columns narrower than their titles, or fills its
// grid after it shows, still opens with every title whole; a column the user narrows stays narrow.
#include <gtest/gtest.h>

#include "framework/ui/tests/support_application.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "framework/ui/whole_titles.h"

using namespace qor;

namespace {

class TitresEntiersTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication();
        TitresEntiers::Installer();
    }
};

TEST_F(TitresEntiersTest, ColumnsNarrowerThanTheirTitlesAreWidenedWhenTheGridShowsAndWhenItsColumnsChange) {
    QStandardItemModel model(1, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("N°"), QStringLiteral("Responsable/débiteur"),
                                     QStringLiteral("Reste à\nréaliser")});
    QTableView grid;
    grid.setModel(&model);
    QHeaderView* header = grid.horizontalHeader();
    header->setMinimumSectionSize(10);
    for (int c = 0; c < 3; ++c) grid.setColumnWidth(c, 200);
    grid.setColumnWidth(1, 30);
    grid.setColumnWidth(2, 30);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QTest::qWait(20);
    EXPECT_GE(header->sectionSize(1), LargeurTitre(*header, QStringLiteral("Responsable/débiteur")));
    // A title on two lines needs its longer line only.
    EXPECT_GE(header->sectionSize(2), LargeurTitre(*header, QStringLiteral("réaliser")));
    EXPECT_LT(header->sectionSize(2), LargeurTitre(*header, QStringLiteral("Reste à réaliser")));
    EXPECT_EQ(header->sectionSize(0), 200);  // wide enough already: left as the window set it

    // The user narrows a column by hand: it stays so.
    header->resizeSection(1, 40);
    QTest::qWait(20);
    EXPECT_EQ(header->sectionSize(1), 40);

    // New titles (a window that fills its grid later) are read whole again.
    model.setHorizontalHeaderItem(0, new QStandardItem(QStringLiteral("Numéro de la créance transférée")));
    grid.setColumnWidth(0, 30);
    model.setHorizontalHeaderItem(0, new QStandardItem(QStringLiteral("Numéro de la créance transférée")));
    QTest::qWait(20);
    EXPECT_GE(header->sectionSize(0), LargeurTitre(*header, QStringLiteral("Numéro de la créance transférée")));
}

}  // namespace
