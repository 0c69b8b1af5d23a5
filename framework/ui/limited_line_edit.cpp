/*
 * Puts a line edit's three ways of pasting (keyboard, context menu and middle click) through the
 * one virtual PasteText, which cuts the text to the room left. An override of PasteText therefore
 * governs all three.
 */
#include "framework/ui/limited_line_edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace qor {

LimitedLineEdit::LimitedLineEdit(QWidget* parent) : QLineEdit(parent) {
    setAcceptDrops(false);  // dropped text would pass the filters
}

void LimitedLineEdit::SetMaxLength(int length) {
    // A negative length becomes 0, which means no limit.
    maxLength_ = std::max(0, length);
}

int LimitedLineEdit::room() const {
    // Selected text counts as free, since an insertion replaces it: limit 10, 8 characters, 3
    // selected leave 5. The result is negative when the program shows a longer text.
    return maxLength_ - static_cast<int>(text().size() - selectedText().size());
}

bool LimitedLineEdit::IsFull() const {
    return maxLength_ > 0 && room() <= 0;
}

void LimitedLineEdit::PasteText(const QString& text) {
    if (isReadOnly() || text.isEmpty()) return;
    // The floor at 0 is needed because QString::left returns the whole string for a negative
    // count.
    insert(maxLength_ > 0 ? text.left(std::max(0, room())) : text);
}

void LimitedLineEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        PasteText(QApplication::clipboard()->text());
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void LimitedLineEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    if (auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        // Without this, QLineEdit's own paste would run too and insert the text uncut.
        paste->disconnect();
        connect(paste, &QAction::triggered, this, [this] { PasteText(QApplication::clipboard()->text()); });
    }
    menu->exec(event->globalPos());
    delete menu;
}

void LimitedLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {  // the selection's paste
        if (QApplication::clipboard()->supportsSelection())
            PasteText(QApplication::clipboard()->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

}  // namespace qor
