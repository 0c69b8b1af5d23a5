#include "framework/ui/numeric_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "framework/globals.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/typed_input.h"
#include "platform/text/formats.h"

namespace qor {

namespace {

using namespace typed_input;

// A comma typed in a number is its decimal mark, as the typed edits read it: French keyboards and
// habits write "12,50", and dropping the comma would silently turn it into 1250.
QChar typedDecimal(QChar key) {
    return key == QLatin1Char(',') ? decimalSeparator() : key;
}

int caretIndex(const QLineEdit& edit) {
    return edit.hasSelectedText() ? edit.selectionStart() : edit.cursorPosition();
}

// Separator and decimals rules shared by the edits that carry decimals: a second separator only
// replaces the one the selection covers, and nothing is typed inside full decimals.
bool separatorRulesAccept(const QLineEdit& edit, QChar key, int decimals) {
    const QChar sep = decimalSeparator();
    const QString text = edit.text();
    const auto index = text.indexOf(sep);
    if (index < 0) return true;
    const auto position = index + 1;  // counted from 1
    if (key == sep && !(edit.hasSelectedText() && edit.selectedText().contains(sep))) return false;
    return !(caretIndex(edit) >= position && text.size() - position >= decimals);
}

std::optional<double> readDouble(const QString& text) {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double d = c.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

// A number written with the decimal separator only, as TNumberEdit reads its text.
std::optional<Currency> readPlainAmount(const QString& text) {
    const QString t = text.trimmed();
    if (t.contains(QLatin1Char(','))) return std::nullopt;
    try {
        return Currency::parse(t);
    } catch (const CurrencyOverflow&) {
        return std::nullopt;
    }
}

int amountDecimals(int count) {
    return std::clamp(count, 0, 4);
}

// Fixed notation without grouping. Values that fit an amount are rounded on their decimal digits
// (half away from zero), so that 12.345 shows 12.35 as the user reads it.
std::optional<QString> formatFixed(double value, int decimals) {
    if (!std::isfinite(value)) return std::nullopt;
    if (value == 0) value = 0;  // no "-0"
    if (decimals < 0) decimals = 0;
    if (decimals <= 4 && std::fabs(value) < 9e14) return Currency::fromDouble(value).toString(decimals);
    return QString::asprintf("%.*f", decimals, value);
}

QString formatFixed(Currency value, int decimals) {
    QString text = value.toString(amountDecimals(decimals));
    if (decimals > 4) text += QString(decimals - 4, QLatin1Char('0'));
    return text;
}

Qt::Alignment withVCenter(Qt::Alignment horizontal) {
    return horizontal | Qt::AlignVCenter;
}

}  // namespace

// ---------------------------------------------------------------------------------------------- TNumberEdit

TNumberEdit::TNumberEdit(QWidget* parent) : LimitedLineEdit(parent) {
    setText(QStringLiteral("0"));
    applyAlignment();
}

double TNumberEdit::Value() const {
    if (text() == QLatin1String("-")) return 0;
    return readDouble(text()).value_or(0);
}

void TNumberEdit::SetValue(double value) {
    value_ = value;
    exact_.reset();
    showStored();
}

Currency TNumberEdit::CurrencyValue() const {
    if (text() == QLatin1String("-")) return {};
    return readPlainAmount(text()).value_or(Currency());
}

void TNumberEdit::SetCurrencyValue(Currency value) {
    value_ = value.toDouble();
    exact_ = value;
    showStored();
}

void TNumberEdit::SetDecimalCount(int count) {
    if (count == decimalCount_) return;
    decimalCount_ = count;
    showStored();
}

void TNumberEdit::SetAlignment(Qt::Alignment alignment) {
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    applyAlignment();
}

void TNumberEdit::showStored() {
    if (exact_) {
        setText(formatFixed(*exact_, decimalCount_));
        return;
    }
    setText(formatFixed(value_, decimalCount_).value_or(QStringLiteral("0")));
}

void TNumberEdit::applyAlignment() {
    setAlignment(withVCenter(focused_ ? Qt::AlignLeft : alignment_));
    update();
}

QChar TNumberEdit::filter(QChar key) const {
    key = typedDecimal(key);
    const bool accepted =
        isAsciiDigit(key) || key == decimalSeparator() || (allowNegative_ && key == QLatin1Char('-'));
    if (!accepted) return {};
    return separatorRulesAccept(*this, key, decimalCount_) ? key : QChar();
}

void TNumberEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (typed.size() != 1 || typed[0].unicode() == 127 || isShortcut(event)) {
        LimitedLineEdit::keyPressEvent(event);
        return;
    }
    QChar key = typed[0];
    if (isTypedCharacter(key)) key = filter(key);
    // A handler that fails refuses the character; its error goes to the program's handler.
    if (OnKeyPress && !RunGuarded([&] { OnKeyPress(key); })) key = QChar();
    if (key.isNull() || (isTypedCharacter(key) && IsFull())) {
        event->accept();
        return;
    }
    if (key == typed[0])
        QLineEdit::keyPressEvent(event);
    else
        insert(QString(key));
}

void TNumberEdit::PasteValue() {
    PasteText(QApplication::clipboard()->text());
}

void TNumberEdit::PasteText(const QString& text) {
    if (text.isEmpty() || isReadOnly()) return;
    const auto exact = readPlainAmount(text);
    const auto value = readDouble(text);
    if (!value) return;  // not a number: nothing changes
    if (exact && decimalCount_ <= 4)
        SetCurrencyValue(allowNegative_ ? *exact : exact->abs());
    else
        SetValue(allowNegative_ ? *value : std::fabs(*value));
}

void TNumberEdit::focusInEvent(QFocusEvent* event) {
    focused_ = true;
    applyAlignment();
    QLineEdit::focusInEvent(event);
}

void TNumberEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
    focused_ = false;
    const auto exact = readPlainAmount(text());
    if (text() != QLatin1String("-") && exact && decimalCount_ <= 4) {
        setText(formatFixed(*exact, decimalCount_));
    } else if (const auto shown = formatFixed(Value(), decimalCount_)) {
        setText(*shown);
    } else {
        value_ = 0;
        exact_.reset();
        setText(*formatFixed(0.0, decimalCount_));
    }
    applyAlignment();
    emit OnExit();
}

// ------------------------------------------------------------------------------------------- TNombreEditNew

TNombreEditNew::TNombreEditNew(QWidget* parent) : LimitedLineEdit(parent) {
    setAlignment(withVCenter(Qt::AlignRight));
}

void TNombreEditNew::SetFocused(bool focused) {
    focused_ = focused;
    setAlignment(withVCenter(focused ? Qt::AlignLeft : Qt::AlignRight));
    update();
}

void TNombreEditNew::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (typed.size() != 1 || typed[0].unicode() == 127 || isShortcut(event)) {
        LimitedLineEdit::keyPressEvent(event);
        return;
    }
    QChar key = typed[0];
    if (isTypedCharacter(key)) {
        if (signe_ && key == QLatin1Char('-')) {
            if (caretIndex(*this) != 0) key = QChar();
        } else {
            FiltrerTouche(key);
        }
    }
    // A handler that fails refuses the character; its error goes to the program's handler.
    if (OnKeyPress && !RunGuarded([&] { OnKeyPress(key); })) key = QChar();
    if (key.isNull() || (isTypedCharacter(key) && IsFull())) {
        event->accept();
        return;
    }
    if (key == typed[0])
        QLineEdit::keyPressEvent(event);
    else
        insert(QString(key));
}

void TNombreEditNew::enterSelect(QFocusEvent* event) {
    if (event->reason() != Qt::MouseFocusReason) selectAll();
}

bool TNombreEditNew::leavesForReal(const QFocusEvent* event) {
    return event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
}

// ------------------------------------------------------------------------------------------ TNombreCurrency

TNombreCurrency::TNombreCurrency(QWidget* parent)
    : TNombreEditNew(parent), decimalCount_(DecimalesMonetaires) {
    SetMaxLength(14);
    showValue(value_, false);
}

void TNombreCurrency::showValue(Currency value, bool editing) {
    const int decimals = amountDecimals(decimalCount_);
    shownText_ = editing ? value.toString(decimals) : formatAmount(value, decimals);
    shownValue_ = value.rounded(decimals);
    setText(shownText_);
}

void TNombreCurrency::SetValue(Currency value) {
    value_ = value;
    showValue(value, false);
    update();
}

Currency TNombreCurrency::GetValue() {
    if (text() == shownText_) return shownValue_;
    QString t = text();
    if (t == QLatin1String("-") || t.trimmed().isEmpty()) return {};
    const auto comma = t.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        t[comma] = decimalSeparator();
        setText(t);
    }
    QString kept;
    for (QChar c : t)
        if (c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char('.') || isAsciiDigit(c))
            kept += c;
    if (kept.isEmpty()) kept = QStringLiteral("0");
    return readPlainAmount(kept).value_or(Currency());
}

void TNombreCurrency::SetFocused(bool focused) {
    TNombreEditNew::SetFocused(focused);
}

void TNombreCurrency::FiltrerTouche(QChar& key) {
    key = typedDecimal(key);
    if (!isAsciiDigit(key) && key != decimalSeparator()) {
        key = QChar();
        return;
    }
    if (!separatorRulesAccept(*this, key, decimalCount_)) key = QChar();
}

void TNombreCurrency::focusInEvent(QFocusEvent* event) {
    if (Focused()) {
        QLineEdit::focusInEvent(event);
        return;
    }
    SetFocused(true);
    showValue(GetValue(), true);
    QLineEdit::focusInEvent(event);
    enterSelect(event);
}

void TNombreCurrency::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!leavesForReal(event)) return;
    SetFocused(false);
    showValue(GetValue(), false);
    emit OnExit();
}

// -------------------------------------------------------------------------------------------- TNombreEntier

TNombreEntier::TNombreEntier(QWidget* parent) : TNombreEditNew(parent) {
    SetMaxLength(4);
    setText(QStringLiteral("0"));
}

void TNombreEntier::SetValue(int value) {
    value_ = value;
    setText(QString::number(value));
    update();
}

void TNombreEntier::SetFocused(bool focused) {
    TNombreEditNew::SetFocused(focused);
}

void TNombreEntier::FiltrerTouche(QChar& key) {
    if (!isAsciiDigit(key)) key = QChar();
}

void TNombreEntier::focusInEvent(QFocusEvent* event) {
    if (Focused()) {
        QLineEdit::focusInEvent(event);
        return;
    }
    SetFocused(true);
    setText(QString::number(value_));
    QLineEdit::focusInEvent(event);
    enterSelect(event);
}

void TNombreEntier::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!leavesForReal(event)) return;
    SetFocused(false);
    const QString t = text().trimmed();
    bool ok = false;
    const int read = t.toInt(&ok);
    value_ = (t.isEmpty() || t == QLatin1String("-") || !ok) ? 0 : read;
    setText(QString::number(value_));
    emit OnExit();
}

}  // namespace qor
