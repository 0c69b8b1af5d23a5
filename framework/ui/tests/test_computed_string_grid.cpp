/*
 * Drives a string grid whose last column is computed from the row: quantity in column 1 times unit
 * in column 2, over the grid's divisor. Cells are changed by a direct edit call or by real
 * keystrokes, and the tests compare the text shown in column 3 with the amounts the grid announces
 * through its signal. The fixture gathers those amounts in one vector, so a test empties it just
 * before the action it measures. Focus matters too, since leaving the grid can drop an empty last
 * row.
 */
#include <gtest/gtest.h>

#include "db/testing/printers.h"

#include "framework/ui/tests/support_application.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "framework/message_dialog.h"
#include "framework/ui/computed_string_grid.h"
#include "framework/ui/guarded_handler.h"

using namespace qor;


namespace {

// The parsed result is dereferenced unchecked, so the text must be a valid amount. The table below
// passes its shown column here, such as "1.12", and never a quantity such as "abc".
Currency cur(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

class ComputedGrid : public ::testing::Test {
  protected:
    // The fixture holds a QWidget by value, and Qt needs the application object before any widget
    // is constructed; the suite set-up runs before the first fixture is built.
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication();
    }
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        grid = new TStringGridMod1(&window);
        other = new QLineEdit(&window);
        layout->addWidget(grid);
        layout->addWidget(other);
        // Records each announced amount in order, which lets the tests check how many computations
        // ran as well as their values.
        QObject::connect(grid, &TStringGridMod::OnCalculCell, [this](Currency v) { computed.push_back(v); });
        window.show();
        window.activateWindow();
        // Keyboard focus only works in an active window. A failed assertion here also keeps the
        // test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The user's edit of a cell, as the in-place editor stores it.
    void edit(int col, int row, const char* text) { grid->SetEditText(col, row, QString::fromLatin1(text)); }

    // Owns the grid and the line edit as its children, so the two raw pointers below are never
    // deleted by hand.
    QWidget window;
    TStringGridMod1* grid = nullptr;
    QLineEdit* other = nullptr;
    std::vector<Currency> computed;
    ScriptedMessageDialog messages;
    // Declared after the scripted dialog it refers to, so it is destroyed first.
    ScopedMessageDialog installed{messages};
};

TEST_F(ComputedGrid, Created) {
    EXPECT_EQ(grid->ColCount(), 4);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Divisor(), 1);
    EXPECT_EQ(grid->DefaultColWidth(), 80);
    EXPECT_EQ(grid->DefaultRowHeight(), 21);
    EXPECT_TRUE(grid->ArrondiPrepa());
    EXPECT_TRUE(grid->ExecuteDoExit());
    ASSERT_EQ(grid->Columns().Count(), 4);
    EXPECT_TRUE(grid->GetColumn(0).Calcul());
    EXPECT_TRUE(grid->GetColumn(0).CanCreate());
    EXPECT_TRUE(grid->GetColumn(3).ReadOnly());
    EXPECT_FALSE(grid->GetColumn(2).ReadOnly());
}

TEST_F(ComputedGrid, LastColumnFollowsItsCellsWithItsRounding) {
    struct Case {
        bool prepa;
        int divisor;
        const char* quantity;
        const char* unit;
        const char* shown;
    };
    const Case cases[] = {
        {true, 1, "4.5", "0.25", "1.12"},   // a third decimal of 5 rounds down
        {false, 1, "4.5", "0.25", "1.13"},  // ... or up
        {true, 1, "2.4", "0.47", "1.13"},
        {false, 1, "2.4", "0.47", "1.13"},
        {true, 1, "4.499", "0.25", "1.12"},  // 4.50 x 0.25: cells rounded to cents first
        {true, 1, "1.126", "1", "1.13"},
        {true, 100, "250", "3", "7.5"},
        {true, 1, "3", "", "0"},
        {true, 1, "abc", "2", "0"},
        {true, 1, "-4.5", "0.25", "-1.12"},  // a negative product rounds like its magnitude
        {false, 1, "-4.5", "0.25", "-1.13"},
        {true, 3, "10", "1", "3.33"},
    };
    for (const Case& c : cases) {
        grid->SetArrondiPrepa(c.prepa);
        grid->SetDivisor(c.divisor);
        grid->SetCells(2, 1, QString::fromLatin1(c.unit));
        // Cleared after the unit is written, so the single amount expected below can only come
        // from the quantity's edit.
        computed.clear();
        edit(1, 1, c.quantity);
        EXPECT_EQ(grid->Cells(3, 1), QString::fromLatin1(c.shown)) << c.quantity << " x " << c.unit;
        ASSERT_EQ(computed.size(), 1u);
        EXPECT_EQ(computed[0], cur(c.shown));
    }
    grid->GetColumn(2).SetCalcul(false);
    computed.clear();
    edit(2, 1, "9");
    EXPECT_TRUE(computed.empty());  // that column does not compute
    // Column 0 has its Calcul flag set by default, yet its edit announces nothing: the flag alone
    // does not make a column start a computation.
    edit(0, 1, "label");
    EXPECT_TRUE(computed.empty());
}

TEST_F(ComputedGrid, TypingInACellComputesTheRow) {
    grid->SetCells(2, 1, QStringLiteral("2.5"));
    grid->setFocus(Qt::TabFocusReason);
    grid->MoveTo(1, 1);
    // The focus widget is looked up again for each key, so typing follows the focus if it moves to
    // an in-place editor.
    for (char c : std::string("12")) QTest::keyClick(QApplication::focusWidget(), c);
    EXPECT_EQ(grid->Cells(1, 1), "12");
    // 12 x 2.5, already shown before Return is pressed: the row is computed while typing, not when
    // the cell is validated.
    EXPECT_EQ(grid->Cells(3, 1), "30");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid->Col(), 2);  // the computed column is read-only
}

// A product beyond an amount's range is an error for the program's handler, never a crash.
TEST_F(ComputedGrid, OverflowingProductGoesToTheErrorHandler) {
    // Every keystroke may compute the row and fail again (the first 9 already makes 8.1e15), hence
    // a minimum number of errors below, not an exact one.
    int errors = 0;
    const ApplicationErrorHandler previous = SetApplicationErrorHandler([&](std::exception_ptr) { ++errors; });
    grid->SetCells(2, 1, QStringLiteral("900000000000000"));
    grid->setFocus(Qt::TabFocusReason);
    grid->MoveTo(1, 1);
    for (char c : std::string("90000")) QTest::keyClick(QApplication::focusWidget(), c);
    // Restored before the checks, because the handler refers to a local counter.
    SetApplicationErrorHandler(previous);
    EXPECT_GE(errors, 1);
    EXPECT_EQ(grid->Cells(1, 1), "90000");
}

// The refused zero leaves the earlier divisor of 4 in force and shows exactly one message.
TEST_F(ComputedGrid, ZeroDivisorIsRefused) {
    grid->SetDivisor(4);
    grid->SetDivisor(0);
    EXPECT_EQ(grid->Divisor(), 4);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Last().text, QString::fromUtf8("Divisor doit être différent de 0"));
}

TEST_F(ComputedGrid, DeletingARowRecomputesEveryRow) {
    grid->SetRowCount(4);
    // Rows 1 to 3 hold the quantities 1, 2 and 3, each with a unit of 2.
    for (int r = 1; r < 4; ++r) {
        grid->SetCells(0, r, QStringLiteral("l%1").arg(r));
        grid->SetCells(1, r, QString::number(r));
        grid->SetCells(2, r, QStringLiteral("2"));
    }
    computed.clear();
    grid->SupprimerLigne(2);
    // Quantities 1 and 3 remain, so the products are 2 and 6, announced from top to bottom; the
    // old row 3 is now row 2.
    EXPECT_EQ(computed, std::vector<Currency>({cur("2"), cur("6")}));
    EXPECT_EQ(grid->Cells(3, 2), "6");
    grid->GetColumn(3).SetCalcul(false);
    computed.clear();
    grid->SupprimerLigne(1);
    // With the last column's flag off, the one remaining row still announces an amount, but it is
    // zero instead of 3 x 2 = 6.
    EXPECT_EQ(computed, std::vector<Currency>({Currency()}));
}

TEST_F(ComputedGrid, EmptyLastRowSurvivesLeavingOnlyWhenAsked) {
    // Text in row 1 leaves the row added next as the only empty one.
    grid->SetCells(0, 1, QStringLiteral("x"));
    grid->SetRowCount(3);
    grid->SetExecuteDoExit(false);
    grid->setFocus(Qt::TabFocusReason);
    other->setFocus(Qt::TabFocusReason);
    // Lets pending events run before the rows are counted, so that any removal put off until after
    // the focus change has taken place.
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->RowCount(), 3);
    grid->SetExecuteDoExit(true);
    grid->setFocus(Qt::TabFocusReason);
    other->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->RowCount(), 2);
}

// The base grid starts with no column; loading it gives it one, and a column added later also
// widens the grid itself.
TEST_F(ComputedGrid, PlainGridAddsAColumnWhenLoadedEmpty) {
    TStringGridMod plain(&window);
    EXPECT_EQ(plain.Columns().Count(), 0);
    plain.Loaded();
    EXPECT_EQ(plain.Columns().Count(), 1);
    EXPECT_EQ(plain.ColCount(), 1);
    plain.Columns().AjouterColonne(QStringLiteral("Montant"), QString(), false, 90, ctFloat, Qt::AlignRight);
    EXPECT_EQ(plain.ColCount(), 2);
    EXPECT_TRUE(plain.GetColumn(1).Calcul());
    EXPECT_TRUE(plain.GetColumn(1).CanCreate());
    plain.SetCells(1, 1, QStringLiteral("0.004"));
    // 0.004 is under half a cent and adds nothing: the sum works on amounts rounded to cents.
    EXPECT_EQ(plain.Somme(1), Currency());
}

}  // namespace
