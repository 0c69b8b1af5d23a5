#include <gtest/gtest.h>

#include "db/testing/printers.h"

#include "framework/ui/tests/support_application.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/ui/numeric_edit.h"
#include "platform/text/formats.h"

using namespace qor;

// Readable failures.

namespace {

Currency cur(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

class NumericEdits : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication();
    }

    void SetUp() override {
        savedFormat = programNumberFormat();
        programNumberFormat().decimalSeparator = QLatin1Char('.');
        programNumberFormat().thousandsSeparator = QChar(0x202F);
        savedDecimals = DecimalesMonetaires;
        DecimalesMonetaires = 2;
        layout = new QVBoxLayout(&window);
        other = add<QLineEdit>();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override {
        programNumberFormat() = savedFormat;
        DecimalesMonetaires = savedDecimals;
    }

    template <class T>
    T* add() {
        auto* w = new T(&window);
        layout->addWidget(w);
        w->show();
        return w;
    }
    static void enter(QWidget* w) {
        w->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    void leave() {
        other->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    // Puts `text` in the edit with the caret at `caret` (-1: end) and the selection [selStart,
    // selStart+selLen).
    static void place(QLineEdit* e, const QString& text, int caret = -1, int selStart = -1, int selLen = 0) {
        e->setText(text);
        if (selStart >= 0)
            e->setSelection(selStart, selLen);
        else
            e->setCursorPosition(caret < 0 ? static_cast<int>(text.size()) : caret);
    }

    NumberFormat savedFormat;
    int savedDecimals = 2;
    QWidget window;
    QVBoxLayout* layout = nullptr;
    QLineEdit* other = nullptr;
};

// ---------------------------------------------------------------------------------------------- TNumberEdit

TEST_F(NumericEdits, NumberEditStartsAtZeroRightAligned) {
    auto* e = add<TNumberEdit>();
    EXPECT_EQ(e->text(), "0");
    EXPECT_EQ(e->Value(), 0.0);
    EXPECT_TRUE(e->AllowNegative());
    EXPECT_EQ(e->DecimalCount(), 0);
    EXPECT_TRUE(e->alignment() & Qt::AlignRight);
    enter(e);
    EXPECT_TRUE(e->alignment() & Qt::AlignLeft);  // plain editing form while focused
    leave();
    EXPECT_TRUE(e->alignment() & Qt::AlignRight);
}

TEST_F(NumericEdits, NumberEditTypingRules) {
    struct Case {
        const char* text;
        int caret;
        int selStart, selLen;
        bool allowNegative;
        char key;
        const char* expected;
    };
    const Case cases[] = {
        {"12.34", -1, -1, 0, true, '5', "12.34"},  // decimals full: a digit at the end is refused
        {"12.34", 1, -1, 0, true, '5', "152.34"},  // before the separator it is accepted
        {"12.34", 1, -1, 0, true, '.', "12.34"},   // a second separator is refused...
        {"12.34", -1, 1, 3, true, '.', "1.4"},     // ...unless the selection covers the existing one
        {"12.34", -1, 0, 5, true, '7', "7"},       // select-all: a digit replaces the text
        {"12.34", -1, 3, 1, true, '9', "12.34"},   // overtyping a selected decimal when full
        {"12.3", -1, -1, 0, true, '4', "12.34"},  {"12", 0, -1, 0, true, '-', "-12"},
        {"12", 1, -1, 0, true, '-', "1-2"},  // "-" at any caret position
        {"12", 0, -1, 0, false, '-', "12"},  // refused without negatives
        {"12", -1, -1, 0, true, 'a', "12"},
        {"12", -1, -1, 0, true, ',', "12."},      // a comma is the decimal mark, never dropped
        {"12.34", 1, -1, 0, true, ',', "12.34"},  // ...and a second one is refused like "."
        {"12", -1, -1, 0, true, ' ', "12"},
    };
    auto* e = add<TNumberEdit>();
    e->SetDecimalCount(2);
    enter(e);
    for (const Case& c : cases) {
        e->SetAllowNegative(c.allowNegative);
        place(e, QString::fromLatin1(c.text), c.caret, c.selStart, c.selLen);
        QTest::keyClick(e, c.key);
        EXPECT_EQ(e->text(), QString::fromLatin1(c.expected)) << c.text << " + " << c.key;
    }
}

TEST_F(NumericEdits, NumberEditRefusedKeyReachesHandlerAsNull) {
    auto* e = add<TNumberEdit>();
    std::vector<QChar> seen;
    e->OnKeyPress = [&](QChar& k) {
        seen.push_back(k);
        if (k == QLatin1Char('9')) k = QChar();  // the handler may refuse too
    };
    enter(e);
    place(e, QString());
    QTest::keyClicks(e, QStringLiteral("1x9"));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], QLatin1Char('1'));
    EXPECT_TRUE(seen[1].isNull());
    EXPECT_EQ(e->text(), "1");
}

TEST_F(NumericEdits, NumberEditReadsTextAsNumberOrZero) {
    struct Case {
        QString text;
        double value;
    };
    const Case cases[] = {
        {"12.5", 12.5}, {"-3.25", -3.25}, {"-", 0},     {"", 0},      {"  7 ", 7},
        {"abc", 0},     {"1,5", 0},       {"1 234", 0}, {"1.2.3", 0}, {"12-", 0},
    };
    auto* e = add<TNumberEdit>();
    for (const Case& c : cases) {
        e->setText(c.text);
        EXPECT_DOUBLE_EQ(e->Value(), c.value) << c.text.toStdString();
    }
    e->setText(QStringLiteral("1234.5678"));
    EXPECT_EQ(e->CurrencyValue(), cur("1234.5678"));
    e->setText(QStringLiteral("1,5"));
    EXPECT_EQ(e->CurrencyValue(), Currency());
}

TEST_F(NumericEdits, NumberEditFormatsWithItsDecimals) {
    auto* e = add<TNumberEdit>();
    e->SetValue(12.345);
    EXPECT_EQ(e->text(), "12");
    e->SetDecimalCount(2);  // the stored value shown again with the new count
    EXPECT_EQ(e->text(), "12.35");
    e->SetCurrencyValue(cur("-1234567.5"));
    EXPECT_EQ(e->text(), "-1234567.50");
    EXPECT_EQ(e->CurrencyValue(), cur("-1234567.5"));
    e->SetDecimalCount(0);
    EXPECT_EQ(e->text(), "-1234568");
}

TEST_F(NumericEdits, NumberEditLeavingRewritesTheText) {
    auto* e = add<TNumberEdit>();
    e->SetDecimalCount(2);
    struct Case {
        QString typed;
        QString shown;
    };
    const Case cases[] = {{"abc", "0.00"}, {"-", "0.00"}, {"", "0.00"}, {"5", "5.00"}, {"-1.5", "-1.50"}};
    int exits = 0;
    QObject::connect(e, &TNumberEdit::OnExit, [&] { ++exits; });
    for (const Case& c : cases) {
        enter(e);
        e->setText(c.typed);
        leave();
        EXPECT_EQ(e->text(), c.shown) << c.typed.toStdString();
    }
    EXPECT_EQ(exits, 5);
}

TEST_F(NumericEdits, NumberEditPasteSetsTheValueNeverTheText) {
    struct Case {
        QString clipboard;
        bool allowNegative;
        QString shown;
    };
    const Case cases[] = {
        {"-12.5", true, "-12.50"}, {"-12.5", false, "12.50"}, {" 3 ", true, "3.00"},
        {"12.345", true, "12.35"}, {"abc", true, "7.00"},     {"1 234,5", true, "7.00"},
        {"1,234.5", true, "7.00"}, {"", true, "7.00"},
    };
    auto* e = add<TNumberEdit>();
    e->SetDecimalCount(2);
    enter(e);
    for (const Case& c : cases) {
        e->SetAllowNegative(c.allowNegative);
        e->SetValue(7);
        e->selectAll();
        QApplication::clipboard()->setText(c.clipboard);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(e->text(), c.shown) << c.clipboard.toStdString();
    }
}

// What a user types in an amount, key by key, and the amount both edits then hold: a comma is the
// decimal mark (French habit), blanks typed as grouping are refused, so no typed text changes scale.
TEST_F(NumericEdits, TypedAmountsKeepTheirScale) {
    struct Case {
        const char* typed;
        const char* value;
        const char* shownWhileTyping;
    };
    const Case cases[] = {
        {"12,50", "12.5", "12.50"},
        {"1 234,56", "1234.56", "1234.56"},
        {"0,05", "0.05", "0.05"},
        {"12,345", "12.34", "12.34"},  // the third decimal is refused, not moved before the mark
        {"7,5,1", "7.51", "7.51"},     // the second mark is refused
        {"12.50", "12.5", "12.50"},
        {"-3,5", "-3.5", "-3.5"},
    };
    auto* number = add<TNumberEdit>();
    number->SetDecimalCount(2);
    auto* amount = add<TNombreCurrency>();
    for (const Case& c : cases) {
        for (QLineEdit* e : {static_cast<QLineEdit*>(number), static_cast<QLineEdit*>(amount)}) {
            enter(e);
            e->clear();
            QTest::keyClicks(e, QString::fromLatin1(c.typed));
            EXPECT_EQ(e->text(), QString::fromLatin1(c.shownWhileTyping)) << c.typed;
            leave();
        }
        EXPECT_EQ(number->CurrencyValue(), cur(c.value)) << c.typed;
        EXPECT_EQ(amount->GetValue(), cur(c.value)) << c.typed;
    }
}

// ------------------------------------------------------------------------------------------ TNombreCurrency

TEST_F(NumericEdits, CurrencyReadsTypedAndPastedTexts) {
    struct Case {
        QString text;
        const char* value;
    };
    const Case cases[] = {
        {"12,5", "12.5"},
        {"1,234,5", "0"},         // two commas: not a number
        {"1 234,56", "1234.56"},  // blank grouping
        {QString::fromUtf16(u"1\u00A0234.56"), "1234.56"},
        {QString::fromUtf16(u"1\u202F234.56"), "1234.56"},
        {"1'234.56", "1234.56"},
        {QString::fromUtf16(u"12.30 \u20AC"), "12.3"},  // currency sign dropped
        {"-12.5", "-12.5"},
        {"-", "0"},
        {"   ", "0"},
        {"", "0"},
        {"abc", "0"},
        {"12-5", "0"},
        {"--5", "0"},
        {"1.2.3", "0"},
        {"12.", "12"},
        {".5", "0.5"},
    };
    auto* e = add<TNombreCurrency>();
    for (const Case& c : cases) {
        e->setText(c.text);
        EXPECT_EQ(e->GetValue(), cur(c.value)) << c.text.toStdString();
    }
    e->setText(QStringLiteral("12,5"));
    e->GetValue();
    EXPECT_EQ(e->text(), "12.5");  // reading rewrites the comma
}

TEST_F(NumericEdits, CurrencyDisplayAndEditingForms) {
    auto* e = add<TNombreCurrency>();
    EXPECT_EQ(e->text(), "0.00");
    EXPECT_EQ(e->DecimalCount(), 2);
    EXPECT_EQ(e->MaxLength(), 14);
    e->SetValue(cur("1234567.891"));
    EXPECT_EQ(e->text(), QString::fromUtf16(u"1\u202F234\u202F567.89"));
    EXPECT_EQ(e->GetValue(), cur("1234567.89"));
    enter(e);
    EXPECT_EQ(e->text(), "1234567.89");
    EXPECT_EQ(e->selectedText(), "1234567.89");
    leave();
    EXPECT_EQ(e->text(), QString::fromUtf16(u"1\u202F234\u202F567.89"));
}

// The program's own display text reads back as its value whatever the regional grouping character,
// even a comma (which the typed-text rule would read as a decimal mark).
TEST_F(NumericEdits, CurrencyDisplayReadsBackWhateverTheGrouping) {
    const QChar groupings[] = {QLatin1Char(','), QLatin1Char(' '), QChar(0x00A0), QLatin1Char('\'')};
    for (QChar g : groupings) {
        programNumberFormat().thousandsSeparator = g;
        auto* e = add<TNombreCurrency>();
        e->SetValue(cur("-1234567.5"));
        EXPECT_EQ(e->text(), QStringLiteral("-1") + g + QStringLiteral("234") + g + QStringLiteral("567.50"))
            << static_cast<int>(g.unicode());
        EXPECT_EQ(e->GetValue(), cur("-1234567.5")) << static_cast<int>(g.unicode());
        enter(e);
        EXPECT_EQ(e->text(), "-1234567.50");
        leave();
        EXPECT_EQ(e->GetValue(), cur("-1234567.5")) << static_cast<int>(g.unicode());
        e->setText(e->text());  // still the same text: the same value
        EXPECT_EQ(e->GetValue(), cur("-1234567.5"));
    }
}

// The length limit holds the user back, never the program's own text: a big amount grouped by
// thousands is longer than the 14 characters one may type, and must read back whole.
TEST_F(NumericEdits, CurrencyLongDisplayIsNeverCut) {
    auto* e = add<TNombreCurrency>();
    e->SetValue(cur("-12345678901.25"));
    EXPECT_EQ(e->text().size(), 18);
    EXPECT_EQ(e->GetValue(), cur("-12345678901.25"));
    enter(e);
    EXPECT_EQ(e->text(), "-12345678901.25");  // 15 characters: nothing more may be typed
    QTest::keyClick(e, Qt::Key_Home);
    QTest::keyClick(e, '7');
    EXPECT_EQ(e->text(), "-12345678901.25");
    leave();
    EXPECT_EQ(e->GetValue(), cur("-12345678901.25"));
    enter(e);
    e->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("123456789012345678"));
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e->text(), "12345678901234");  // a paste is cut to the room left
}

TEST_F(NumericEdits, CurrencyTypingRules) {
    struct Case {
        const char* text;
        int caret;
        bool signe;
        char key;
        const char* expected;
    };
    const Case cases[] = {
        {"12", 0, true, '-', "-12"},     {"12", 1, true, '-', "12"},        {"12", 0, false, '-', "12"},
        {"12", -1, true, ',', "12."},    {"12.5", -1, true, ',', "12.5"},   {"12", -1, true, 'x', "12"},       {"12", -1, true, '.', "12."},
        {"12.5", -1, true, '.', "12.5"}, {"12.50", -1, true, '1', "12.50"}, {"12.50", 0, true, '1', "112.50"},
        {"-12", 0, true, '-', "--12"},  // nothing else is checked for a sign at the start
    };
    auto* e = add<TNombreCurrency>();
    enter(e);
    for (const Case& c : cases) {
        e->SetSigne(c.signe);
        place(e, QString::fromLatin1(c.text), c.caret);
        QTest::keyClick(e, c.key);
        EXPECT_EQ(e->text(), QString::fromLatin1(c.expected)) << c.text << " + " << c.key;
    }
}

TEST_F(NumericEdits, CurrencyPastedTextGoesThroughTheSameReading) {
    auto* e = add<TNombreCurrency>();
    enter(e);
    struct Case {
        QString clipboard;
        const char* value;
    };
    const Case cases[] = {{"1 234,50", "1234.5"},
                          {"abc", "0"},
                          {QString::fromUtf16(u"-2\u00A0000.25"), "-2000.25"},
                          {"1,2,3", "0"}};
    for (const Case& c : cases) {
        e->selectAll();
        QApplication::clipboard()->setText(c.clipboard);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(e->text(), c.clipboard);
        leave();
        EXPECT_EQ(e->GetValue(), cur(c.value)) << c.clipboard.toStdString();
        enter(e);
    }
}

TEST_F(NumericEdits, CurrencyDecimalCountAppliesAtNextFocusChange) {
    auto* e = add<TNombreCurrency>();
    e->SetValue(cur("3.5"));
    e->SetDecimalCount(3);
    EXPECT_EQ(e->text(), "3.50");
    enter(e);
    EXPECT_EQ(e->text(), "3.500");
    QTest::keyClick(e, Qt::Key_End);
    QTest::keyClick(e, '9');  // third decimal already there: refused
    EXPECT_EQ(e->text(), "3.500");
}

// -------------------------------------------------------------------------------------------- TNombreEntier

TEST_F(NumericEdits, EntierTypingAndLeaving) {
    auto* e = add<TNombreEntier>();
    EXPECT_EQ(e->text(), "0");
    EXPECT_EQ(e->MaxLength(), 4);
    struct Case {
        const char* typed;
        const char* shown;
        int value;
    };
    const Case cases[] = {
        {"-", "0", 0},       {"a", "0", 0},           {"12a3", "123", 123},
        {"-45", "-45", -45}, {"12345", "1234", 1234}, {"4-5", "45", 45},
    };
    for (const Case& c : cases) {
        enter(e);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, QString::fromLatin1(c.typed));
        leave();
        EXPECT_EQ(e->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(e->Value(), c.value) << c.typed;
    }
    e->setText(QStringLiteral("x7"));  // text set by the program, read when the focus leaves
    EXPECT_EQ(e->Value(), 45);
    enter(e);
    EXPECT_EQ(e->text(), "45");  // entering shows the stored value
    e->setText(QStringLiteral("x7"));
    leave();
    EXPECT_EQ(e->Value(), 0);
    e->SetValue(-12);
    EXPECT_EQ(e->text(), "-12");
}

}  // namespace
