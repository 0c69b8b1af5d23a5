/*
 * Drives a typed string grid through the keyboard, the mouse and its own methods, then reads back
 * its cells, current cell and row count. The fixture puts the grid beside a line edit in an active
 * window, so that focus can enter and leave it. Most tests first call typedColumns for a common
 * set of four columns, then focusGrid before sending keys. Row 0 holds the titles, so data starts
 * at row 1 and RowCount is one more than the number of data rows.
 */
#include <gtest/gtest.h>

#include "db/testing/printers.h"

#include "framework/ui/tests/support_application.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

#include "framework/ui/typed_string_grid.h"
#include "platform/db/dataset.h"

using namespace qor;


namespace {

// The parse result is dereferenced without a test, so pass only literals that parse.
Currency cur(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

// A dataset filled from literals, with no database. The constructor follows the fill protocol of
// its base: BeginFill with the columns, AddCell for the cells of a row in column order, AddRow to
// close that row, and EndFill last.
class MemoryDataset : public db::Dataset {
  public:
    MemoryDataset(std::vector<db::ColumnInfo> columns, const std::vector<std::vector<QString>>& rows) {
        BeginFill(std::move(columns));
        for (const auto& row : rows) {
            for (const auto& cell : row) {
                const QByteArray bytes = cell.toUtf8();
                AddCell(bytes.constData(), static_cast<std::size_t>(bytes.size()));
            }
            AddRow();
        }
        EndFill();
    }
};

// Counts the objects alive, to see the grid free them.
struct Tracked {
    // Shared by all instances, so a test has to bring it back to 0. Hand objects over by
    // unique_ptr: a copy would lower the count on destruction without having raised it.
    static inline int alive = 0;
    int id;
    explicit Tracked(int i) : id(i) { ++alive; }
    ~Tracked() { --alive; }
};

// The grid and the line edit are children of window, which deletes them with itself; a test that
// deletes the grid earlier must also clear the pointer.
class Grid : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication();
    }
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        grid = new TVeskStringGrid(&window);
        layout->addWidget(grid);
        layout->addWidget(other);
        window.resize(600, 400);
        window.show();
        window.activateWindow();
        // Keyboard focus exists only in an active window. Without this wait
        // QApplication::focusWidget() could be null when the first key is sent.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Columns: 0 label (string), 1 quantity (integer), 2 read-only code, 3 amount (float).
    void typedColumns() {
        auto& columns = grid->Columns();
        columns.Clear();
        columns.GetItem(0).SetCaption(QStringLiteral("Libellé"));  // the collection keeps one column
        columns.AjouterColonne(QStringLiteral("Qté"), QStringLiteral("QTE"), false, 50, ctInteger,
                               Qt::AlignRight);
        columns.AjouterColonne(QStringLiteral("Code"), QString(), true, 40, ctString, Qt::AlignLeft);
        columns.AjouterColonne(QStringLiteral("Montant"), QStringLiteral("MT"), false, 80, ctFloat,
                               Qt::AlignRight);
        // Called once the columns are described. One column kept by Clear plus three added gives
        // the ColCount of 4 that the tests count on.
        grid->Loaded();
    }
    void focusGrid() {
        grid->setFocus(Qt::TabFocusReason);
        // Runs the events the focus change may have posted, so the test goes on from a settled
        // state.
        QCoreApplication::processEvents();
    }
    void leave() {
        other->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    // Types into whatever has the focus (the grid, then its editor).
    static void type(const QString& text) {
        // The focus widget is looked up again for each character, because the first one can open
        // the editor, which then receives the rest. Only Latin-1 characters can be typed this way:
        // toLatin1 gives 0 for others.
        for (QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
    }
    // Column first, then row: (3, 1) is column 3 of the first data row.
    std::pair<int, int> cell() const { return {grid->Col(), grid->Row()}; }

    QWidget window;
    TVeskStringGrid* grid = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(Grid, CreatedWithTwoColumnsAndOneDataRow) {
    EXPECT_EQ(grid->ColCount(), 2);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Columns().Count(), 2);
    EXPECT_EQ(grid->Cells(0, 0), " ");
    EXPECT_EQ(grid->DefaultRowHeight(), 16);
    EXPECT_EQ(grid->MoveTabKey(), tkReturn);
    EXPECT_FALSE(grid->GetColumn(0).CanCreate());
    typedColumns();
    EXPECT_EQ(grid->ColCount(), 4);
    EXPECT_EQ(grid->Cells(1, 0), "Qté");
    EXPECT_EQ(grid->columnWidth(3), 80);
    // A caption set later must reach the title cell in row 0 as well.
    grid->GetColumn(3).SetCaption(QStringLiteral("Total"));
    EXPECT_EQ(grid->Cells(3, 0), "Total");
}

TEST_F(Grid, TypedColumnsRefuseBadInput) {
    typedColumns();
    focusGrid();
    struct Case {
        int col;
        QString typed;
        QString stored;
    };
    // Refused characters are dropped one by one and the rest is kept: in the integer column
    // "1a2-.5" loses the letter and the point but keeps the minus, giving "12-5". The last two
    // cases share a cell, so typing there must replace "3.57", not extend it.
    const Case cases[] = {
        {0, "Ab1.-x", "Ab1.-x"},
        {1, "1a2-.5", "12-5"},
        {3, "3.5x,7e", "3.57"},
        {3, "-0.25", "-0.25"},
    };
    for (const Case& c : cases) {
        grid->MoveTo(c.col, 1);
        type(c.typed);
        // The typed text is expected in the cell even after Escape, so Escape does not bring back
        // the former content here.
        key(Qt::Key_Escape);
        EXPECT_EQ(grid->Cells(c.col, 1), c.stored) << c.col;
    }
    grid->SetCol(2);  // read-only: never current, never typed in
    EXPECT_EQ(grid->Col(), 3);
    grid->MoveTo(2, 1);  // even placed there by the program
    type(QStringLiteral("zz"));
    EXPECT_EQ(grid->Cells(2, 1), "");
}

TEST_F(Grid, ArrowsSkipReadOnlyColumns) {
    typedColumns();
    focusGrid();
    grid->MoveTo(1, 1);
    key(Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 3);  // column 2 skipped
    key(Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 3);  // the last column stays
    key(Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 1);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 0);  // column 0 stays
    // Columns 2 and 3 are now both read-only, so a move right from column 1 finds nowhere to stop.
    grid->GetColumn(3).SetReadOnly(true);
    grid->MoveTo(1, 1);
    key(Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 0);  // running past the last column gives column 0
}

TEST_F(Grid, ReturnMovesToTheNextEnterableCell) {
    typedColumns();
    // Two data rows, 1 and 2. From (1, 1) Return skips read-only column 2 to reach (3, 1), then
    // wraps to the first column of row 2.
    grid->SetRowCount(3);
    focusGrid();
    grid->MoveTo(1, 1);
    key(Qt::Key_Return);
    EXPECT_EQ(cell(), std::make_pair(3, 1));
    key(Qt::Key_Return);
    EXPECT_EQ(cell(), std::make_pair(0, 2));
    grid->MoveTo(3, 2);
    key(Qt::Key_Return);
    EXPECT_EQ(cell(), std::make_pair(0, 1));  // from the last row back to row 1
    EXPECT_EQ(grid->RowCount(), 3);
    grid->MoveTo(3, 2);
    EXPECT_FALSE(grid->AllerPremiereCellule());  // moved
    EXPECT_EQ(cell(), std::make_pair(0, 1));

    // With CanCreate on the last enterable column and a first cell filled, Return adds a row.
    grid->GetColumn(3).SetCanCreate(true);
    grid->SetCells(0, 2, QStringLiteral("ligne"));
    grid->MoveTo(3, 2);
    key(Qt::Key_Return);
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(cell(), std::make_pair(0, 3));
    key(Qt::Key_Return);  // first cell empty: no creation
    EXPECT_EQ(cell(), std::make_pair(1, 3));

    // Tab now plays the part Return had, including the skip over column 2.
    grid->SetMoveTabKey(tkTab);
    grid->MoveTo(1, 1);
    key(Qt::Key_Tab);
    EXPECT_EQ(cell(), std::make_pair(3, 1));
}

TEST_F(Grid, CellChangeHandlerCanKeepTheCurrentCell) {
    typedColumns();
    grid->SetRowCount(3);
    focusGrid();
    grid->MoveTo(0, 1);
    // Gathers the cells the handler is told about: the one being left, not the one aimed at. The
    // handler is installed after MoveTo, so that first placement is not counted.
    std::vector<std::pair<int, int>> left;
    bool allow = false;
    grid->OnCellChange = [&](QObject* sender, int col, int row, bool& canChange) {
        EXPECT_EQ(sender, grid);
        left.emplace_back(col, row);
        canChange = allow;
    };
    key(Qt::Key_Return);
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    // visualRect gives viewport coordinates, hence the click on the viewport and not on the grid
    // itself. With the three keys before it, this makes the four refused moves counted below.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(1, 3)).center());
    EXPECT_EQ(cell(), std::make_pair(0, 1));
    EXPECT_EQ(left.size(), 4u);
    EXPECT_EQ(left.front(), std::make_pair(0, 1));
    allow = true;
    left.clear();
    key(Qt::Key_Return);
    EXPECT_EQ(cell(), std::make_pair(1, 1));
    EXPECT_EQ(left.size(), 1u);  // raised once for the whole move
}

TEST_F(Grid, EmptyRowsGoAway) {
    typedColumns();
    grid->SetRowCount(4);
    grid->SetCells(0, 1, QStringLiteral("a"));
    grid->SetCells(0, 2, QStringLiteral("b"));
    focusGrid();
    grid->MoveTo(1, 3);
    // Worked through: deleting row 3 leaves row 2 current, and the move up then gives row 1.
    key(Qt::Key_Up);  // row 3 has no first cell: deleted, then the move
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Row(), 1);
    grid->SetRowCount(4);
    leave();  // the last row's first cell is empty
    EXPECT_EQ(grid->RowCount(), 3);
    // The line edit already has the focus, so a second leave changes nothing and no further row
    // goes.
    leave();
    EXPECT_EQ(grid->RowCount(), 3);

    // Row 1 is never deleted by moving up.
    grid->Vider();
    focusGrid();
    grid->MoveTo(0, 1);
    key(Qt::Key_Up);
    EXPECT_EQ(grid->RowCount(), 2);
}

TEST_F(Grid, RowOperationsMoveAndFreeCellObjects) {
    typedColumns();
    grid->SetRowCount(4);
    for (int r = 1; r < 4; ++r) {
        grid->SetCells(0, r, QString::number(r));
        grid->SetObjects(0, r, std::make_unique<Tracked>(r));
    }
    EXPECT_EQ(Tracked::alive, 3);
    // Rows 2 and 3 move down to 3 and 4 with their texts and objects, and the new row 2 has
    // neither.
    grid->InsererLigne(2);
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->Cells(0, 2), "");
    EXPECT_EQ(grid->Objects<Tracked>(0, 2), nullptr);
    EXPECT_EQ(grid->Objects<Tracked>(0, 3)->id, 2);
    // Frees the object with id 2, and the former row 4 moves up to 3 with its text and its object
    // together.
    grid->SupprimerLigne(3);
    EXPECT_EQ(Tracked::alive, 2);
    EXPECT_EQ(grid->Cells(0, 3), "3");
    EXPECT_EQ(grid->Objects<Tracked>(0, 3)->id, 3);
    grid->Vider();
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cells(0, 1), "");

    grid->SetCells(0, 1, QStringLiteral("seule"));
    grid->SetObjects(0, 1, std::make_unique<Tracked>(9));
    grid->SupprimerLigne(1);  // the only data row is emptied
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cells(0, 1), "");
    EXPECT_EQ(Tracked::alive, 0);
    // Puts an object in a cell without text, to see that destroying the grid frees it too.
    grid->SetObjects(1, 1, std::make_unique<Tracked>(10));
    delete grid;
    // The fixture keeps a raw pointer, which must not outlive the grid.
    grid = nullptr;
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(Grid, CellValuesAndTotalsRoundEachCellToCents) {
    typedColumns();
    struct Case {
        QString text;
        const char* value;
    };
    // Halves round away from zero on the decimal text: 1.005 gives 1.01 and -2.675 gives -2.68,
    // though the nearest doubles lie just short of the half. A comma or a second point makes the
    // whole text count as 0, while outer spaces and an exponent are accepted.
    const Case cases[] = {
        {"", "0"},         {"abc", "0"},        {"12", "12"},   {"0.125", "0.13"},
        {"1.005", "1.01"}, {"-2.675", "-2.68"}, {"0.004", "0"}, {"1.2349", "1.23"},
        {" 7.5 ", "7.5"},  {"1,5", "0"},        {"1e2", "100"}, {"1.2.3", "0"},
    };
    for (const Case& c : cases) {
        grid->SetCells(3, 1, c.text);
        EXPECT_EQ(grid->GetValeurCellule(3, 1), cur(c.value)) << c.text.toStdString();
    }
    grid->SetRowCount(4);
    // Adding first would give 0.008, rounded to 0.01; rounding each cell first gives 0.
    grid->SetCells(3, 1, QStringLiteral("0.004"));
    grid->SetCells(3, 2, QStringLiteral("0.004"));
    grid->SetCells(3, 3, QString());
    EXPECT_EQ(grid->Somme(3), Currency());  // each cell rounded before adding
    // 10.005 becomes 10.01 before the addition, so the sum with -3 is 7.01.
    grid->SetCells(3, 1, QStringLiteral("10.005"));
    grid->SetCells(3, 2, QStringLiteral("-3"));
    grid->SetCells(3, 3, QStringLiteral("x"));  // unreadable: skipped
    EXPECT_EQ(grid->Somme(3), cur("7.01"));
    EXPECT_EQ(grid->Minimum(3), cur("-3"));
    EXPECT_EQ(grid->Maximum(3), cur("10.01"));
    grid->SetCells(3, 3, QString());
    grid->SetCells(3, 1, QStringLiteral("5"));
    grid->SetCells(3, 2, QStringLiteral("6"));
    EXPECT_EQ(grid->Minimum(3), Currency());  // an empty cell counts 0
    for (int r = 1; r < 4; ++r) grid->SetCells(0, r, QStringLiteral("12"));
    EXPECT_EQ(grid->Somme(0), Currency());  // a string column has no total
    EXPECT_EQ(grid->Maximum(0), Currency());
}

TEST_F(Grid, EmptyNumberCellsShowZero) {
    typedColumns();
    grid->SetRowCount(3);
    // The zeros are checked after a paint, and through Cells, so "0" has to be the cell's content
    // and not only what is drawn.
    grid->viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->Cells(1, 1), "0");
    EXPECT_EQ(grid->Cells(3, 2), "0");
    EXPECT_EQ(grid->Cells(0, 1), "");
}

TEST_F(Grid, LoadsFromADataset) {
    typedColumns();
    // Fields are matched to columns by the names given in typedColumns, QTE to column 1 and MT to
    // column 3, not by position.
    MemoryDataset ds({{QStringLiteral("QTE"), db::FieldType::Integer, 0, 0, {}},
                      {QStringLiteral("MT"), db::FieldType::Float, 0, 0, {}}},
                     {{"3", "12.5"}, {"4", "0.125"}, {"5", "-7"}});
    grid->SetCells(0, 1, QStringLiteral("gardé"));
    grid->ChargerDepuis(ds);
    // Three records and the title row. Amounts are written with two decimals, so "12.5" becomes
    // "12.50" and "0.125" becomes "0.13".
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->Cells(1, 1), "3");
    EXPECT_EQ(grid->Cells(3, 1), "12.50");
    EXPECT_EQ(grid->Cells(3, 2), "0.13");
    EXPECT_EQ(grid->Cells(3, 3), "-7.00");
    EXPECT_EQ(grid->Cells(0, 1), "gardé");  // a column without field is left alone
}

TEST_F(Grid, PickListDropsDownAndSearchesIncrementally) {
    typedColumns();
    TGridColumn& label = grid->GetColumn(0);
    label.SetColumnStyle(csPickList);
    label.SetPickList({"Banque", "Caisse", "Chèque", "Chèque postal"});
    focusGrid();
    grid->MoveTo(0, 1);
    key(Qt::Key_F2);
    auto* editor = qobject_cast<TGridInplaceEdit*>(grid->Editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->HasPickList());
    EXPECT_FALSE(editor->DropDownButton()->isHidden());
    key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(editor->ListVisible());
    TPopupListbox* list = editor->PickListBox();
    // The second argument is a time in milliseconds, passed in so the test need not wait. The keys
    // come 1500 ms apart, then 2500 ms apart: the first gap extends the search to "ch", the second
    // starts it afresh. Case is ignored.
    list->SearchKey(QLatin1Char('c'), 1000);
    EXPECT_EQ(list->currentItem()->text(), "Caisse");
    list->SearchKey(QLatin1Char('h'), 2500);  // within 2 s: "ch"
    EXPECT_EQ(list->currentItem()->text(), QString::fromUtf8("Chèque"));
    list->SearchKey(QLatin1Char('b'), 5000);  // after a pause: "b"
    EXPECT_EQ(list->SearchText(), "b");
    EXPECT_EQ(list->currentItem()->text(), "Banque");
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(editor->ListVisible());
    EXPECT_EQ(grid->Cells(0, 1), "Banque");
    key(Qt::Key_Down, Qt::AltModifier);
    // Moves the highlight off "Banque" first, so that Escape has a change to throw away.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(grid->Cells(0, 1), "Banque");  // cancelled

    label.SetReadOnly(true);
    grid->GetColumn(1).SetColumnStyle(csPickList);  // no pick list items: no button
    grid->MoveTo(1, 1);
    key(Qt::Key_F2);
    editor = qobject_cast<TGridInplaceEdit*>(grid->Editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->DropDownButton()->isHidden());
}

}  // namespace
