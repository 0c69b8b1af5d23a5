/*
 * Gives a line edit three kinds of content: free text, a whole number or an amount. textWasChanged
 * checks what the user types and puts back the last valid text when the new one is refused, while
 * changes made under editedByProgram_ skip the check. An amount has a plain form for editing, set
 * on focus in, and a formatted one, set on focus out. showAmount remembers the formatted text with
 * its value, so GetValue doesn't have to parse it back.
 */
#include "framework/ui/typed_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>
#include <algorithm>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/typed_input.h"
#include "platform/text/formats.h"

namespace qor {

namespace {

using namespace typed_input;

// Digits, optionally after one leading "-" (there may be no digit at all).
bool signedDigits(QStringView s) {
    // A lone "-" and an empty text pass, because typing goes through both on the way to a number.
    if (s.startsWith(QLatin1Char('-'))) s = s.mid(1);
    return allDigits(s);
}

bool keepsForAmount(QChar c) {
    return c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char('.') || isAsciiDigit(c);
}

QString keptForAmount(const QString& text) {
    QString kept;
    for (QChar c : text)
        if (keepsForAmount(c)) kept += c;
    return kept;
}

int amountDecimals(int count) {
    return std::clamp(count, 0, 4);
}

}  // namespace

void ApplyCssColour(QWidget& control, bool readOnly) {
    QPalette p = control.palette();
    // Taken from the application's palette, not the control's, so that leaving read-only restores
    // the standard colour.
    const QPalette standard = QApplication::palette(&control);
    p.setColor(QPalette::Base, readOnly ? standard.color(QPalette::Button) : standard.color(QPalette::Base));
    control.setPalette(p);
}

TCEdit::TCEdit(QWidget* parent) : LimitedLineEdit(parent), decimalCount_(DecimalesMonetaires) {
    connect(this, &QLineEdit::textChanged, this, &TCEdit::textWasChanged);
    setText(QString());
    SetCss(tpEnabled);
    resize(150, sizeHint().height());
}

void TCEdit::SetCss(TProperty css) {
    css_ = css;
    setEnabled(css != tpDisabled);
    setReadOnly(css == tpReadOnly);
    ApplyCssColour(*this, css == tpReadOnly);
    setVisible(true);
}

void TCEdit::SetAlignment(Qt::Alignment alignment) {
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    setAlignment(alignment_ | Qt::AlignVCenter);
}

void TCEdit::SetTypeEdit(TTypeEdit kind) {
    typeEdit_ = kind;
    switch (kind) {
        case teCurrency:
            SetMaxLength(14);
            setText(QStringLiteral("0") + decimalSeparator() +
                    QString(std::max(0, decimalCount_), QLatin1Char('0')));
            SetAlignment(Qt::AlignRight);
            resize(100, height());
            break;
        case teNumeric:
            SetMaxLength(4);
            setText(QStringLiteral("0"));
            SetAlignment(Qt::AlignRight);
            resize(100, height());
            break;
        case teDefault:
            SetMaxLength(0);
            setText(QString());
            SetAlignment(Qt::AlignLeft);
            resize(150, height());
            break;
    }
}

bool TCEdit::IsValidText(const QString& text) const {
    switch (typeEdit_) {
        case teDefault:
            return true;
        case teNumeric:
            return signedDigits(text);
        case teCurrency: {
            const auto sep = text.indexOf(decimalSeparator());
            // Room is kept for the separator and the decimals: with a limit of 14 and 2 decimals,
            // a text without separator has at most 11 characters, and 11 + 1 + 2 makes 14.
            if (sep < 0) return text.size() < MaxLength() - decimalCount_ && signedDigits(text);
            const QStringView decimals = QStringView(text).mid(sep + 1);
            return signedDigits(QStringView(text).left(sep)) && allDigits(decimals) &&
                   decimals.size() <= decimalCount_;
        }
    }
    return false;
}

void TCEdit::textWasChanged(const QString& text) {
    if (reverting_) return;
    if (!editedByProgram_) {
        bool valid = false;
        try {
            valid = IsValidText(text);
        } catch (const std::exception&) {
            MessageDlgQOR(QStringLiteral("Une erreur c'est produite"), mtError, mbOKOnly, 0);
        }
        if (valid) {
            lastValid_ = text;
        } else {
            // The refused character moved the caret one place on: "12a" with the caret at 3
            // becomes "12" with the caret at 2. The flag keeps setText from being checked in turn
            // and from emitting a second OnChange.
            const int caret = cursorPosition();
            reverting_ = true;
            setText(lastValid_);
            reverting_ = false;
            setCursorPosition(std::max(0, caret - 1));
        }
    }
    emit OnChange();
}

void TCEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (typed.size() != 1 || typed[0].unicode() == 127 || isShortcut(event)) {
        LimitedLineEdit::keyPressEvent(event);
        return;
    }
    QChar key = typed[0];
    // A handler that fails refuses the character; its error goes to the program's handler.
    if (OnKeyPress && !RunGuarded([&] { OnKeyPress(key); })) key = QChar();
    if (typeEdit_ == teCurrency && (key == QLatin1Char('.') || key == QLatin1Char(',')))
        key = decimalSeparator();
    if (!signed_ && typeEdit_ != teDefault && key == QLatin1Char('-')) key = QChar();
    // Control characters such as Backspace (code 8) pass even when the field is full. Accepting
    // the event keeps a refused key from reaching the parent widget.
    if (key.isNull() || (key.unicode() >= 32 && IsFull())) {
        event->accept();
        return;
    }
    // The event still carries the character typed, so a replaced one, such as a "." turned into
    // the separator, has to be inserted directly.
    if (key == typed[0])
        QLineEdit::keyPressEvent(event);
    else
        insert(QString(key));
}

void TCEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (focused_) return;  // back from a menu or another window: still editing
    focused_ = true;
    emit OnEnter();
    editedByProgram_ = false;
    // Read after OnEnter, so a text set by its handler becomes the one to fall back on.
    lastValid_ = text();
    if (typeEdit_ == teCurrency) {
        // The amount's own display text becomes its plain form; anything else keeps its number characters.
        const bool shownAmount = !shownText_.isEmpty() && text() == shownText_;
        setText(shownAmount ? shownValue_.toString(amountDecimals(decimalCount_)) : keptForAmount(text()));
    }
    selectAll();
}

void TCEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
    focused_ = false;
    emit OnExit();
    deselect();
    // Set before showAmount, whose formatted text must not be checked as typing. OnExit has
    // already gone out, so its handlers saw the typed text.
    editedByProgram_ = true;
    if (typeEdit_ == teCurrency) showAmount(GetValue());
}

Currency TCEdit::GetValue() const {
    const QString t = text();
    if (t == shownText_ && !shownText_.isEmpty()) return shownValue_;
    // A blank text, a lone "-", an unreadable number and an overflow all give the default
    // Currency.
    if (t == QLatin1String("-") || t.trimmed().isEmpty()) return {};
    QString kept = keptForAmount(t);
    if (kept.isEmpty()) kept = QStringLiteral("0");
    kept.replace(QLatin1Char(','), decimalSeparator());
    kept.replace(QLatin1Char('.'), decimalSeparator());
    try {
        return Currency::parse(keptForAmount(kept)).value_or(Currency());
    } catch (const CurrencyOverflow&) {
        return {};
    }
}

void TCEdit::showAmount(Currency value) {
    const int decimals = amountDecimals(decimalCount_);
    // Both members are set before setText, because it leads to OnChange, and a handler calling
    // GetValue must find the matching pair. The value is rounded to agree with the text on show.
    shownText_ = formatAmount(value, decimals);
    shownValue_ = value.rounded(decimals);
    setText(shownText_);
}

void TCEdit::SetValue(Currency value) {
    editedByProgram_ = true;
    if (typeEdit_ == teCurrency) showAmount(value);
}

}  // namespace qor
