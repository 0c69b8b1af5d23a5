/*
 * Holds the text to maxRows_ lines, counted as text blocks, which match the displayed lines
 * because wrapping is off. keyPressEvent stops Enter before it adds a line; limit(), run on
 * textChanged, cuts any other excess.
 */
#include "framework/ui/typed_memo.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

namespace qor {

TCMemo::TCMemo(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QTextEdit::textChanged, this, [this] { limit(); });
}

void TCMemo::SetCss(TProperty css) {
    if (css != tpEnabled && css != tpDisabled) return;
    css_ = css;
    setEnabled(css == tpEnabled);
    setVisible(true);
    ApplyCssColour(*this, css == tpDisabled);
}

void TCMemo::SetMaxRows(int rows) {
    maxRows_ = rows;
    limit();
}

int TCMemo::RowCount() const { return document()->blockCount(); }

void TCMemo::keyPressEvent(QKeyEvent* event) {
    const bool entree = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (entree && maxRows_ > 0 && RowCount() >= maxRows_) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void TCMemo::limit() {
    if (limiting_ || maxRows_ <= 0 || RowCount() <= maxRows_) return;
    // The cut below raises textChanged itself; the flag stops limit() from being entered again
    // halfway.
    limiting_ = true;
    const int position = textCursor().position();
    QTextCursor c(document());
    // A block's length counts its closing separator, so a last allowed line at position 10 with
    // length 6 is cut from 15, separator included.
    c.setPosition(document()->findBlockByNumber(maxRows_ - 1).position() +
                  document()->findBlockByNumber(maxRows_ - 1).length() - 1);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    QTextCursor garde = textCursor();
    garde.setPosition(std::min(position, document()->characterCount() - 1));
    setTextCursor(garde);
    limiting_ = false;
}

}  // namespace qor
