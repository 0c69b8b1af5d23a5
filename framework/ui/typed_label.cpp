/*
 * Derives the enabled state and look of the label and the panel from one state value, and draws
 * the panel's caption. The panel's SetCss also resets its bevels, so a bevel or width set
 * separately lasts only until the next SetCss. The bevel setters store their value and go through
 * applyBevels, which turns the outer bevel into a QFrame style; paintEvent draws the inner bevel
 * and the caption on top.
 */
#include "framework/ui/typed_label.h"

#include <qdrawutil.h>

#include <QPainter>
#include <algorithm>

namespace qor {

TCLabel::TCLabel(QWidget* parent) : TCLabel(QString(), parent) {}

TCLabel::TCLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setWordWrap(false);
    SetCss(tpEnabled);
}

void TCLabel::SetCss(TProperty css) {
    css_ = css;
    setEnabled(css != tpDisabled);
    setVisible(true);
}

TCPanel::TCPanel(QWidget* parent) : QFrame(parent) {
    SetCss(tpRaiseEnabled);
}

void TCPanel::SetCss(TProperty css) {
    css_ = css;
    setEnabled(css == tpRaiseEnabled || css == tpNormalEnabled);
    bevelOuter_ = (css == tpRaiseEnabled || css == tpRaiseDisabled) ? bvRaised : bvNone;
    bevelInner_ = bvNone;
    bevelWidth_ = 1;
    applyBevels();
    setVisible(true);
}

void TCPanel::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void TCPanel::SetBevelOuter(TPanelBevel bevel) {
    bevelOuter_ = bevel;
    applyBevels();
}

void TCPanel::SetBevelInner(TPanelBevel bevel) {
    bevelInner_ = bevel;
    applyBevels();
}

void TCPanel::SetBevelWidth(int width) {
    bevelWidth_ = std::max(1, width);
    applyBevels();
}

void TCPanel::applyBevels() {
    if (bevelOuter_ == bvNone) {
        setFrameStyle(QFrame::NoFrame);
    } else {
        setFrameStyle(QFrame::Panel | (bevelOuter_ == bvRaised ? QFrame::Raised : QFrame::Sunken));
        setLineWidth(bevelWidth_);
    }
    update();
}

void TCPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    if (bevelInner_ != bvNone) {
        // contentsRect() leaves out the frame, so the inner bevel lies inside the outer one
        // instead of over it.
        const QRect inner = contentsRect();
        qDrawShadePanel(&painter, inner, palette(), bevelInner_ == bvLowered, bevelWidth_);
    }
    painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

}  // namespace qor
