/*
 * Checks how TCEdit validates, shows and reads back numbers and amounts. An amount has two forms:
 * grouped by thousands while the focus is elsewhere, and plain for editing once it is entered, so
 * the tests move the focus between the edit and a second field to switch forms. Changes that fail
 * validation are undone to the preceding text. Number format and decimal count are program-wide
 * settings, so the fixture fixes them before each test and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include "db/testing/printers.h"

#include "framework/ui/tests/support_application.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/ui/typed_edit.h"
#include "platform/text/formats.h"

using namespace qor;


namespace {

// The text must be one that parse accepts, since its result is used without a test. Expected
// values are written with a point and no grouping.
Currency cur(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

class TypedEdit : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication();
    }
    void SetUp() override {
        // Saved before the assertion at the end of SetUp: TearDown runs even when that assertion
        // fails, and would otherwise restore values that were never saved.
        savedFormat = programNumberFormat();
        // Point for decimals and a narrow no-break space for thousands; the expected texts below
        // depend on it, whatever the machine's locale.
        programNumberFormat() = NumberFormat{QLatin1Char('.'), QChar(0x202F)};
        savedDecimals = DecimalesMonetaires;
        DecimalesMonetaires = 2;
        layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override {
        programNumberFormat() = savedFormat;
        DecimalesMonetaires = savedDecimals;
    }
    TCEdit* edit(TTypeEdit kind) {
        auto* e = new TCEdit(&window);
        layout->addWidget(e);
        e->SetTypeEdit(kind);
        return e;
    }
    static void enter(QWidget* w) {
        w->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    // Losing the focus is what makes an amount edit return to its display form, so tests call this
    // before checking it.
    void leave() {
        other->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }

    NumberFormat savedFormat;
    int savedDecimals = 2;
    QWidget window;
    QVBoxLayout* layout = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(TypedEdit, CreatedEmptyEnabledAndKindDefaults) {
    // Built without the edit() helper, to see the defaults before a kind is chosen.
    auto* e = new TCEdit(&window);
    EXPECT_EQ(e->text(), "");
    EXPECT_EQ(e->Css(), tpEnabled);
    EXPECT_EQ(e->TypeEdit(), teDefault);
    EXPECT_EQ(e->DecimalCount(), 2);
    EXPECT_FALSE(e->Signed());
    EXPECT_EQ(e->width(), 150);
    // Choosing a kind replaces the empty text by a zero in that kind's form and sets its length
    // limit; an amount is also right-aligned and narrower.
    e->SetTypeEdit(teCurrency);
    EXPECT_EQ(e->text(), "0.00");
    EXPECT_EQ(e->MaxLength(), 14);
    EXPECT_TRUE(e->alignment() & Qt::AlignRight);
    EXPECT_EQ(e->width(), 100);
    e->SetTypeEdit(teNumeric);
    EXPECT_EQ(e->text(), "0");
    EXPECT_EQ(e->MaxLength(), 4);
}

TEST_F(TypedEdit, KindsAllowTheirTexts) {
    struct Case {
        TTypeEdit kind;
        int maxLength;
        int decimals;
        const char* text;
        bool valid;
    };
    // A text must be accepted in its unfinished states too, such as "" or "-", or the user could
    // never type past them. For amounts, the limit of 14 less the separator and two decimals
    // leaves 11 places before the separator: "12345678901" fits and "123456789012" does not.
    const Case cases[] = {
        {teNumeric, 4, 2, "", true},
        {teNumeric, 4, 2, "12", true},
        {teNumeric, 4, 2, "-12", true},
        {teNumeric, 4, 2, "-", true},
        {teNumeric, 4, 2, "1-2", false},
        {teNumeric, 4, 2, "1a", false},
        {teNumeric, 4, 2, "1.5", false},
        {teDefault, 0, 2, "what ever", true},
        {teCurrency, 14, 2, "", true},
        {teCurrency, 14, 2, "12345678901", true},
        {teCurrency, 14, 2, "123456789012", false},  // the integer part leaves room for the decimals
        {teCurrency, 14, 2, "-1234567890", true},
        {teCurrency, 14, 2, "12.34", true},
        {teCurrency, 14, 2, "12.345", false},
        {teCurrency, 14, 2, ".5", true},
        {teCurrency, 14, 2, "-.5", true},
        {teCurrency, 14, 2, "1.2.3", false},
        {teCurrency, 14, 2, "1,5", false},
        {teCurrency, 14, 2, "12-", false},
        {teCurrency, 14, 0, "12.", true},
        {teCurrency, 0, 2, "12", false},  // no limit: only texts with a separator
        {teCurrency, 0, 2, "", false},
        {teCurrency, 0, 2, "12.5", true},
    };
    for (const Case& c : cases) {
        auto* e = edit(c.kind);
        e->SetMaxLength(c.maxLength);
        e->SetDecimalCount(c.decimals);
        EXPECT_EQ(e->IsValidText(QString::fromLatin1(c.text)), c.valid) << c.text << " kind " << c.kind;
        delete e;
    }
}

TEST_F(TypedEdit, InvalidTypingIsUndone) {
    auto* e = edit(teNumeric);
    e->setText(QStringLiteral("12"));
    int changes = 0;
    QObject::connect(e, &TCEdit::OnChange, [&] { ++changes; });
    enter(e);
    e->selectAll();
    // With everything selected, the letter first replaces "12". The undo must therefore bring back
    // the whole former text, not merely remove the letter.
    QTest::keyClick(e, 'a');
    EXPECT_EQ(e->text(), "12");
    QTest::keyClick(e, Qt::Key_End);
    QTest::keyClick(e, '-');  // Signed off
    EXPECT_EQ(e->text(), "12");
    e->setCursorPosition(1);
    QTest::keyClick(e, 'x');  // undone, the caret back where it was
    EXPECT_EQ(e->text(), "12");
    EXPECT_EQ(e->cursorPosition(), 1);
    QTest::keyClick(e, '5');
    EXPECT_EQ(e->text(), "152");
    EXPECT_GE(changes, 2);

    auto* a = edit(teCurrency);
    enter(a);
    a->selectAll();
    // The first digit replaces the selected "0.00"; the twelfth would exceed the 11 places before
    // the separator and is dropped, while the earlier ones stay.
    QTest::keyClicks(a, QStringLiteral("123456789012"));
    EXPECT_EQ(a->text(), "12345678901");
    a->selectAll();
    QTest::keyClicks(a, QStringLiteral("7,259"));  // "," becomes the separator; a third decimal is refused
    EXPECT_EQ(a->text(), "7.25");
    // The minus sign is accepted only once Signed is on, and at the start of the text.
    a->SetSigned(true);
    a->setCursorPosition(0);
    QTest::keyClick(a, '-');
    EXPECT_EQ(a->text(), "-7.25");
}

TEST_F(TypedEdit, PastedTextIsValidatedToo) {
    auto* e = edit(teCurrency);
    enter(e);
    e->selectAll();
    // A pasted comma is not turned into a separator as a typed one is, and the paste is refused as
    // a whole, with no valid part kept.
    QApplication::clipboard()->setText(QStringLiteral("1 234,56"));
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e->text(), "0.00");  // not an amount text: undone
    e->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("1234.5"));
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e->text(), "1234.5");
    leave();
    EXPECT_EQ(e->GetValue(), cur("1234.5"));
}

TEST_F(TypedEdit, GetValueReadsCommaAndPointAsSeparator) {
    struct Case {
        QString text;
        const char* value;
    };
    // Spaces, the no-break one included, are skipped, and either a comma or a point may mark the
    // decimals. Text that cannot be read gives 0 instead of an error. The comma is not the
    // grouping sign here, so "1,234.56" has two separators and reads as 0.
    const Case cases[] = {
        {"1 234,56", "1234.56"},
        {QString::fromUtf16(u"1\u00A0234.56"), "1234.56"},
        {"12,5", "12.5"},
        {"-3,5", "-3.5"},
        {"-", "0"},
        {"", "0"},
        {"  ", "0"},
        {"abc", "0"},
        {"1,234.56", "0"},
        {"1.2.3", "0"},
        {"12-", "0"},
    };
    auto* e = edit(teDefault);  // free text, read as an amount by the window
    leave();                    // texts below are the program's: not validated
    for (const Case& c : cases) {
        e->setText(c.text);
        EXPECT_EQ(e->GetValue(), cur(c.value)) << c.text.toStdString();
    }
}

TEST_F(TypedEdit, AmountDisplayAndEditingForms) {
    const QChar groupings[] = {QChar(0x202F), QLatin1Char(','), QLatin1Char(' ')};
    for (QChar g : groupings) {
        // Set before SetValue, which formats with the current separator. With the comma as
        // grouping sign, GetValue must tell it from a decimal comma.
        programNumberFormat().thousandsSeparator = g;
        auto* e = edit(teCurrency);
        // The third decimal is lost in the display, so the value read back is -1234567.89.
        e->SetValue(cur("-1234567.891"));
        EXPECT_EQ(e->text(), QStringLiteral("-1") + g + QStringLiteral("234") + g + QStringLiteral("567.89"));
        EXPECT_EQ(e->GetValue(), cur("-1234567.89")) << static_cast<int>(g.unicode());
        // Entering removes the grouping and selects the whole text, so that typing replaces it;
        // entering and leaving without a change must keep the value.
        enter(e);
        EXPECT_EQ(e->text(), "-1234567.89");
        EXPECT_EQ(e->selectedText(), "-1234567.89");
        leave();
        EXPECT_EQ(e->GetValue(), cur("-1234567.89")) << static_cast<int>(g.unicode());
    }
    auto* big = edit(teCurrency);  // grouped, longer than the 14 characters one may type: never cut
    big->SetValue(cur("-12345678901.25"));
    // One sign, 11 digits, three grouping signs, the point and two decimals make 18.
    EXPECT_EQ(big->text().size(), 18);
    EXPECT_EQ(big->GetValue(), cur("-12345678901.25"));
    enter(big);
    leave();
    EXPECT_EQ(big->GetValue(), cur("-12345678901.25"));

    auto* n = edit(teNumeric);
    n->setText(QStringLiteral("12"));
    n->SetValue(cur("99"));
    EXPECT_EQ(n->text(), "12");  // only amounts show a value
}

TEST_F(TypedEdit, EmptyAmountStaysEmptyWhenEntered) {
    auto* e = edit(teCurrency);
    e->setText(QString());
    enter(e);
    EXPECT_EQ(e->text(), "");
    // Leaving fills in the zero amount; entering does not, so the user finds the field still
    // empty.
    leave();
    EXPECT_EQ(e->text(), "0.00");
}

TEST_F(TypedEdit, ProgramTextIsValidatedOnlyUntilTheFirstExit) {
    auto* e = edit(teNumeric);
    // The refused text is undone to "0", the text that choosing the numeric kind had put in.
    e->setText(QStringLiteral("abc"));  // a new edit validates every change
    EXPECT_EQ(e->text(), "0");
    enter(e);
    leave();
    e->setText(QStringLiteral("abc"));  // the program's text now
    EXPECT_EQ(e->text(), "abc");
    enter(e);
    e->selectAll();
    // The undo returns to the text before the key, even though "abc" would itself fail validation.
    QTest::keyClick(e, 'z');  // typing is validated again
    EXPECT_EQ(e->text(), "abc");
}

TEST_F(TypedEdit, CssStates) {
    struct Case {
        TProperty css;
        bool enabled;
        bool readOnly;
    };
    const Case cases[] = {{tpEnabled, true, false}, {tpDisabled, false, false}, {tpReadOnly, true, true}};
    auto* e = edit(teDefault);
    for (const Case& c : cases) {
        // Hidden first, so that each state is seen to show the edit again. Only read-only changes
        // the background; a disabled edit keeps the standard one.
        e->hide();
        e->SetCss(c.css);
        EXPECT_EQ(e->isEnabled(), c.enabled);
        EXPECT_EQ(e->isReadOnly(), c.readOnly);
        EXPECT_TRUE(e->isVisible());
        const QPalette standard = QApplication::palette(e);
        EXPECT_EQ(e->palette().color(QPalette::Base),
                  standard.color(c.readOnly ? QPalette::Button : QPalette::Base));
    }
}

}  // namespace
