#pragma once
// The "C" family of controls gives detail windows and wizards one way to show a field's state and to
// enter typed values. Each control has a `Css` state that sets enabled state, colour and bevel in one
// assignment, so that a window switches a whole form between entry, read-only and disabled.
// This file: the state values shared by the family, and TCEdit, an edit typed as amount, integer or
// free text that refuses a typed text its kind does not allow.
#include <functional>

#include "framework/ui/limited_line_edit.h"
#include "platform/text/currency.h"

namespace qor {

// States of the "C" controls. Edits and combos use the first three, labels the first two, panels the last
// four.
enum TProperty {
    tpEnabled,
    tpDisabled,
    tpReadOnly,
    tpRaiseEnabled,
    tpRaiseDisabled,
    tpNormalEnabled,
    tpNormalDisabled,
};

enum TTypeEdit { teCurrency, teNumeric, teDefault };

// Paints the background of an edit or combo in the window colour, or in the button-face colour for a
// read-only one.
void ApplyCssColour(QWidget& control, bool readOnly);

class TCEdit : public LimitedLineEdit {
    Q_OBJECT
  public:
    explicit TCEdit(QWidget* parent = nullptr);

    TProperty Css() const { return css_; }
    // tpEnabled: enabled; tpDisabled: disabled; tpReadOnly: enabled, read-only, button-face colour.
    // Every assignment also makes the edit visible.
    void SetCss(TProperty css);

    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment alignment);

    TTypeEdit TypeEdit() const { return typeEdit_; }
    // Stores the kind and gives the edit the kind's defaults (length, text, alignment, width), as a
    // window builds it: set the other properties after the kind.
    void SetTypeEdit(TTypeEdit kind);

    int DecimalCount() const { return decimalCount_; }
    void SetDecimalCount(int count) { decimalCount_ = count; }
    // Whether "-" may be typed in an amount or an integer.
    bool Signed() const { return signed_; }
    void SetSigned(bool value) { signed_ = value; }
    // MaxLength (0: no limit) also bounds amounts: without decimal separator an amount must be
    // shorter than MaxLength - DecimalCount.

    // The text read as an amount: "," and "." both read as the decimal separator, grouping blanks and
    // signs ignored; "-" alone, a blank or an unreadable text give 0.
    Currency GetValue() const;
    // On an amount edit, shows the value with DecimalCount decimals and thousands grouped; on the other
    // kinds the text is left as it is.
    void SetValue(Currency value);

    // Whether `text` is allowed for the edit's kind.
    bool IsValidText(const QString& text) const;

    // Raised first with each typed character; the handler may change it or refuse it (QChar()).
    std::function<void(QChar&)> OnKeyPress;

  signals:
    void OnChange();
    void OnEnter();
    void OnExit();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    TProperty css_ = tpEnabled;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    TTypeEdit typeEdit_ = teDefault;
    int decimalCount_ = 2;
    bool signed_ = false;
    QString lastValid_;
    // Set while the text is the program's (after leaving or SetValue): not validated then.
    bool editedByProgram_ = false;
    bool reverting_ = false;
    bool focused_ = false;
    // The last amount text the edit wrote from a value, and that value: reading it back never
    // depends on how the thousands are grouped.
    QString shownText_;
    Currency shownValue_;

    void textWasChanged(const QString& text);
    void showAmount(Currency value);
};

}  // namespace qor
