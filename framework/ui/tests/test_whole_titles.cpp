// Column titles read whole: a window that sets its columns narrower than their titles, or fills its
// grid after it shows, still opens with every title whole; a column the user narrows stays narrow.
#include <gtest/gtest.h>

#include "framework/ui/tests/support_application.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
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

// A title padded with spaces is drawn with them, centred: trailing spaces alone push its words to the
// left edge ("N° Créance" and ten spaces), spaces on both sides leave them in the middle.
TEST(LargeurLigneTitre, CountsTheSpacesThatPushTheWordsAside) {
    const QFontMetrics fm(QApplication::font());
    const QString mots = QStringLiteral("N° Créance");
    const int espaces = fm.horizontalAdvance(QString(10, QLatin1Char(' ')));
    EXPECT_EQ(LargeurLigneTitre(fm, mots), fm.horizontalAdvance(mots));
    EXPECT_EQ(LargeurLigneTitre(fm, mots + QString(10, QLatin1Char(' '))), fm.horizontalAdvance(mots) + espaces);
    EXPECT_EQ(LargeurLigneTitre(fm, QString(10, QLatin1Char(' ')) + mots + QString(10, QLatin1Char(' '))), fm.horizontalAdvance(mots));
    EXPECT_EQ(LargeurLigneTitre(fm, mots + QString(10, QLatin1Char(' ')), Qt::AlignRight), fm.horizontalAdvance(mots) + espaces);
    EXPECT_EQ(LargeurLigneTitre(fm, mots + QString(10, QLatin1Char(' ')), Qt::AlignLeft), fm.horizontalAdvance(mots));
    EXPECT_EQ(LargeurLigneTitre(fm, QStringLiteral("   ")), 0);
}

// A stretched column shrinks with its window, never under its title; the others keep their widths.
TEST_F(TitresEntiersTest, AStretchedColumnNarrowedWithItsWindowKeepsItsTitle) {
    QStandardItemModel model(1, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("N°"), QStringLiteral("Comptes budget principal"), QStringLiteral("Solde")});
    QTableView grid;
    grid.setModel(&model);
    QHeaderView* header = grid.horizontalHeader();
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    grid.setColumnWidth(0, 110);
    grid.setColumnWidth(2, 110);
    grid.resize(900, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QTest::qWait(20);
    grid.resize(260, 300);
    QTest::qWait(20);
    EXPECT_GE(header->sectionSize(1), LargeurTitre(*header, QStringLiteral("Comptes budget principal")));
    EXPECT_EQ(header->sectionSize(0), 110);
    EXPECT_EQ(header->sectionSize(2), 110);
    // Wide again: the column shares the free width again.
    grid.resize(900, 300);
    QTest::qWait(20);
    EXPECT_EQ(header->sectionResizeMode(1), QHeaderView::Stretch);
    EXPECT_GT(header->sectionSize(1), 400);
}

// A column of document numbers is as wide as the numbers it holds once its rows are read (a list
// read after it showed too); a column of amounts, dates or words is left as the window set it, and
// so is a column the user narrowed.
TEST_F(TitresEntiersTest, AColumnOfDocumentNumbersHoldsItsNumbersWhole) {
    QStandardItemModel model(0, 4);
    model.setHorizontalHeaderLabels({QStringLiteral("N°"), QStringLiteral("Montant"), QStringLiteral("Date"), QStringLiteral("Libellé")});
    QTableView grid;
    grid.setModel(&model);
    QHeaderView* header = grid.horizontalHeader();
    header->setMinimumSectionSize(10);
    header->setStretchLastSection(false);
    for (int c = 0; c < 4; ++c) grid.setColumnWidth(c, 30);
    grid.resize(900, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QTest::qWait(20);
    const int titres[] = {header->sectionSize(0), header->sectionSize(1), header->sectionSize(2), header->sectionSize(3)};
    for (const char* numero : {"18CB110000051", "2018200000102"})
        model.appendRow({new QStandardItem(QString::fromLatin1(numero)), new QStandardItem(QStringLiteral("1 234,56")),
                         new QStandardItem(QStringLiteral("31/12/2018")), new QStandardItem(QStringLiteral("Location de salle"))});
    QTest::qWait(20);
    const QFontMetrics fm(grid.font());
    EXPECT_GT(header->sectionSize(0), fm.horizontalAdvance(QStringLiteral("18CB110000051")) + 6);
    for (int c = 1; c < 4; ++c) EXPECT_EQ(header->sectionSize(c), titres[c]) << c;

    EXPECT_TRUE(EstNumeroDocument(QStringLiteral("MD-000123")));
    for (const char* pas : {"1 234,56", "31/12/2018", "LOCATION", "12", "Mandat 12"})
        EXPECT_FALSE(EstNumeroDocument(QString::fromUtf8(pas))) << pas;
}

// A dialog laid out narrower than its title is widened to show it whole in its title bar.
TEST_F(TitresEntiersTest, ADialogIsAsWideAsItsTitle) {
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Assistant de réintégration d'un budget annexe dans son budget principal"));
    auto* l = new QVBoxLayout(&dialog);
    l->addWidget(new QLabel(QStringLiteral("Court"), &dialog));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_GE(dialog.width(), LargeurTitreFenetre(dialog));
}

}  // namespace
