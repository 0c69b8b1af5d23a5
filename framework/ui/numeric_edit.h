#pragma once
// Single-line edits for numbers, placed on the windows of every program: they filter what is typed,
// show their text right-aligned while they do not have the focus and plain while they do, and read a
// text that is not a number as zero instead of failing.
//   TNumberEdit      a floating value shown with a fixed number of decimals
//   TNombreEditNew   the base of the next two (sign flag, filtering hook)
//   TNombreCurrency  an amount, grouped by thousands while not focused
//   TNombreEntier    a small integer
// Numbers are written with the program's decimal separator "." and grouped with its thousands separator
// (qor::programNumberFormat()); a comma typed is taken as the decimal separator, never dropped. Amounts
// take the currency decimals of the financial year.
#include <functional>
#include <optional>

#include "framework/ui/limited_line_edit.h"
#include "platform/text/currency.h"

namespace qor {

class TNumberEdit : public LimitedLineEdit {
    Q_OBJECT
  public:
    explicit TNumberEdit(QWidget* parent = nullptr);

    // The current text read as a number: "-" alone, a blank or an unreadable text give 0.
    double Value() const;
    // Stores the value and shows it with `DecimalCount` decimals.
    void SetValue(double value);
    // The same reading and writing, exact, for windows that keep an amount in this edit.
    Currency CurrencyValue() const;
    void SetCurrencyValue(Currency value);

    int DecimalCount() const { return decimalCount_; }
    // A new count shows the stored value again with it.
    void SetDecimalCount(int count);
    bool AllowNegative() const { return allowNegative_; }
    void SetAllowNegative(bool allow) { allowNegative_ = allow; }
    // Alignment of the text while the edit does not have the focus (right by default).
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment alignment);
    bool Focused() const { return focused_; }

    // Reads the clipboard's text as a number and shows it; the text itself is never inserted.
    void PasteValue();

    // Raised with each typed character after filtering; a refused character arrives as QChar().
    // The handler may change or refuse (set to QChar()) the character.
    std::function<void(QChar&)> OnKeyPress;

  signals:
    void OnExit();

  protected:
    // Pasted text is read as a number; the text itself is never inserted.
    void PasteText(const QString& text) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    double value_ = 0;
    std::optional<Currency> exact_;  // set when the value came in as an amount
    int decimalCount_ = 0;
    bool allowNegative_ = true;
    bool focused_ = false;
    Qt::Alignment alignment_ = Qt::AlignRight;

    QChar filter(QChar key) const;
    void showStored();
    void applyAlignment();
};

class TNombreEditNew : public LimitedLineEdit {
    Q_OBJECT
  public:
    explicit TNombreEditNew(QWidget* parent = nullptr);

    // Whether "-" may be typed (at the start of the text only).
    bool Signe() const { return signe_; }
    void SetSigne(bool signe) { signe_ = signe; }
    bool Focused() const { return focused_; }

    // Raised with each typed character after filtering, as for TNumberEdit.
    std::function<void(QChar&)> OnKeyPress;

  signals:
    void OnExit();

  protected:
    // Records whether the control has the focus; the text is right-aligned only without it.
    virtual void SetFocused(bool focused);
    // Accepts the typed printable character or replaces it by QChar().
    virtual void FiltrerTouche(QChar& key) { (void)key; }

    void keyPressEvent(QKeyEvent* event) override;
    // Selects the whole text when the focus comes from the keyboard.
    void enterSelect(QFocusEvent* event);
    static bool leavesForReal(const QFocusEvent* event);

  private:
    bool signe_ = true;
    bool focused_ = false;
};

class TNombreCurrency : public TNombreEditNew {
    Q_OBJECT
  public:
    explicit TNombreCurrency(QWidget* parent = nullptr);

    // The text read as an amount. A "," is read as the decimal separator (the first one is rewritten in
    // the text, which raises textChanged); grouping characters, blanks and currency signs are ignored;
    // "-" alone, a blank or an unreadable text give 0.
    Currency GetValue();
    Currency Value() { return GetValue(); }
    void SetValue(Currency value);
    int DecimalCount() const { return decimalCount_; }
    // Takes effect on the next focus change or SetValue.
    void SetDecimalCount(int count) { decimalCount_ = count; }

  protected:
    void SetFocused(bool focused) override;
    void FiltrerTouche(QChar& key) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    Currency value_;
    int decimalCount_ = 2;
    // The last text the control wrote from a value, and that value: reading it back never depends on
    // how the thousands are grouped.
    QString shownText_;
    Currency shownValue_;

    void showValue(Currency value, bool editing);
};

class TNombreEntier : public TNombreEditNew {
    Q_OBJECT
  public:
    explicit TNombreEntier(QWidget* parent = nullptr);

    // The stored integer, updated when the control loses the focus and by SetValue.
    int Value() const { return value_; }
    void SetValue(int value);

  protected:
    void SetFocused(bool focused) override;
    void FiltrerTouche(QChar& key) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    int value_ = 0;
};

}  // namespace qor
