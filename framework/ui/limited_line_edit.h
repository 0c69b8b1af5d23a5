#pragma once
// The line edit under the suite's own edits. Its length limit restrains the user only, as the edits
// of the suite always behaved: typing stops at the limit and pasted text is cut to the room left,
// while the program may show a longer text (an amount grouped by thousands) that is never cut.
// (QLineEdit's own maxLength would cut such a text, and the amount read back with it.) Set the
// limit with SetMaxLength, not with QLineEdit::setMaxLength.
#include <QLineEdit>

namespace qor {

class LimitedLineEdit : public QLineEdit {
    Q_OBJECT
  public:
    // Most characters the user may bring the text to; 0: no limit.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length);

  protected:
    explicit LimitedLineEdit(QWidget* parent = nullptr);

    // Whether one more typed character would pass the limit (the selection is replaced by it).
    bool IsFull() const;
    // Inserts the text of a paste, cut to the room left. Edits that read pasted text otherwise override it.
    virtual void PasteText(const QString& text);

    // Handles the paste command; the other keys go to QLineEdit.
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    int maxLength_ = 0;
    int room() const;
};

}  // namespace qor
