#pragma once
// TCMemo, the "C" family's multi-line edit: its Css state and a limit on its lines. It never holds
// more than MaxRows lines: Enter typed on the last allowed line is ignored, and after any change
// (typing, pasting, the program's text) the lines beyond the limit are deleted, the caret kept.
#include <QTextEdit>

#include "framework/ui/typed_edit.h"

namespace qor {

class TCMemo : public QTextEdit {
  public:
    explicit TCMemo(QWidget* parent = nullptr);

    TProperty Css() const { return css_; }
    // tpEnabled: enabled, visible, window colour; tpDisabled: disabled, visible, button-face colour;
    // other values change nothing.
    void SetCss(TProperty css);
    // 0 or less: no limit.
    int MaxRows() const { return maxRows_; }
    void SetMaxRows(int rows);
    int RowCount() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    TProperty css_ = tpEnabled;
    int maxRows_ = 0;
    bool limiting_ = false;
    void limit();
};

}  // namespace qor
