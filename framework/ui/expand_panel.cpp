/*
 * Draws and drives a panel that folds to a thin strip, drags vertically and docks at an edge of
 * its parent. The arrow and the panel each hold a fold state: a click goes from the arrow's
 * SetState to the panel's fold, which writes the state back into its own arrow and resizes. Each
 * resize passes through resizeEvent, which records the unfolded height, replaces the cross and
 * docks the panel again. An arrow linked to a plain widget does the folding itself by fixing that
 * widget's height.
 */
#include "framework/ui/expand_panel.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>

namespace qor {

namespace {

// The colours the panel is drawn with: the desktop colour for lines and outlines, the window colour
// for the light side of the etchings and the inside of the arrow.
QColor desktopColour(const QWidget& w) {
    return w.palette().color(QPalette::Dark);
}
QColor windowColour(const QWidget& w) {
    return w.palette().color(QPalette::Base);
}

// Measured in the parent's coordinates because the panel moves under the mouse during a drag, and
// positions relative to it would shift with each move.
int mouseYIn(const QWidget* parent, const QMouseEvent* event) {
    return parent ? parent->mapFromGlobal(event->globalPosition().toPoint()).y() : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------- TCustomExpandButton

TCustomExpandButton::TCustomExpandButton(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
}

void TCustomExpandButton::SetEffect(bool effect) {
    effect_ = effect;
    update();
}

void TCustomExpandButton::SetPanel(QWidget* panel) {
    panel_ = panel;
    if (parentWidget()) move(1, 1);
    if (panel) panelHeight_ = panel->height();
}

// When the linked panel is a TCustomExpandPanel, its signal comes first, with this button as
// sender, and the button's own signal follows.
void TCustomExpandButton::SetState(TExpandState state) {
    if (state == state_) return;
    state_ = state;
    update();
    if (auto* own = qobject_cast<TCustomExpandPanel*>(panel_)) {
        own->fold(state, this);
    } else if (panel_) {
        if (state == esCollapse) {
            // The height must be read before it is fixed, as it is the only record of what to
            // unfold to.
            panelHeight_ = panel_->height();
            panel_->setFixedHeight(TCustomExpandPanel::kFoldedHeight);
        } else {
            // setFixedHeight pinned both the minimum and the maximum; until they are released, the
            // resize would be held at the folded height.
            panel_->setMinimumHeight(0);
            panel_->setMaximumHeight(QWIDGETSIZE_MAX);
            panel_->resize(panel_->width(), panelHeight_);
        }
    }
    if (state == esExpand)
        emit OnExpand(this);
    else
        emit OnCollapse(this);
}

void TCustomExpandButton::toggle() {
    SetState(state_ == esExpand ? esCollapse : esExpand);
}

void TCustomExpandButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The arrow points down while unfolded and right while folded.
    const QPolygon triangle = state_ == esExpand ? QPolygon({QPoint(0, 2), QPoint(8, 2), QPoint(4, 6)})
                                                 : QPolygon({QPoint(2, 0), QPoint(2, 8), QPoint(6, 4)});
    const bool lit = hover_ && effect_;
    painter.setPen(desktopColour(*this));
    painter.setBrush(lit ? QColor(192, 192, 192) : windowColour(*this));
    painter.drawPolygon(triangle);
    if (lit) {  // a shaded edge
        painter.setPen(palette().color(QPalette::Shadow));
        painter.drawLine(triangle.point(1), triangle.point(2));
    }
}

void TCustomExpandButton::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QWidget::enterEvent(event);
}

void TCustomExpandButton::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QWidget::leaveEvent(event);
}

void TCustomExpandButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    moved_ = false;
    // Distance from the panel's top to the mouse, kept constant during the drag so that the panel
    // does not jump. Pressing at 57 on a panel at 50 gives 7; moving to 80 then puts the top at
    // 73.
    if (panel_) grabY_ = mouseYIn(panel_->parentWidget(), event) - panel_->y();
}

void TCustomExpandButton::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !canMove_ || !panel_ || !panel_->parentWidget()) return;
    // Set even when the panel does not follow the mouse, so that the release is not taken for a
    // click.
    moved_ = true;
    if (!viewMoving_) return;
    const int top = mouseYIn(panel_->parentWidget(), event) - grabY_;
    if (auto* own = qobject_cast<TCustomExpandPanel*>(panel_)) {
        own->dragTo(top);
    } else {
        const int limit = panel_->parentWidget()->height() - panel_->height();
        // The inner max keeps the upper bound from going below 0 when the panel is taller than its
        // parent, as std::clamp requires ordered bounds. A panel of 40 in a parent of 300 moves
        // between 0 and 260.
        panel_->move(panel_->x(), std::clamp(top, 0, std::max(0, limit)));
    }
}

void TCustomExpandButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    pressed_ = false;
    if (moved_) {  // the click that ends a drag only ends it
        moved_ = false;
        if (auto* own = qobject_cast<TCustomExpandPanel*>(panel_)) {
            // The panel's top decides the side: in a parent 300 high, 149 docks at the top and 150
            // at the bottom. Unlike endDrag, this does not depend on the grip bars.
            if (own->parentWidget())
                own->SetAlign(own->y() < own->parentWidget()->height() / 2 ? alTop : alBottom);
        }
        return;
    }
    // Releasing outside the arrow gives up the click.
    if (rect().contains(event->position().toPoint())) toggle();
}

// ----------------------------------------------------------------------------------------- TCloseButton

TCloseButton::TCloseButton(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSize, kSize);
}

void TCloseButton::SetActive(bool active) {
    active_ = active;
    update();
}

void TCloseButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (hover_ && active_) {
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Shadow);
        // Swapping the light and dark edges while pressed makes the button look sunken.
        painter.setPen(pressed_ ? dark : light);
        painter.drawLine(0, 0, kSize - 1, 0);
        painter.drawLine(0, 0, 0, kSize - 1);
        painter.setPen(pressed_ ? light : dark);
        painter.drawLine(kSize - 1, 0, kSize - 1, kSize - 1);
        painter.drawLine(0, kSize - 1, kSize - 1, kSize - 1);
    }
    painter.setPen(active_ ? QColor(Qt::black) : desktopColour(*this));
    painter.drawLine(2, 2, 7, 7);
    painter.drawLine(7, 2, 2, 7);
}

void TCloseButton::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QWidget::enterEvent(event);
}

void TCloseButton::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QWidget::leaveEvent(event);
}

void TCloseButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    update();
}

void TCloseButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    pressed_ = false;
    update();
    // An inactive cross still follows the press, but emits nothing.
    if (active_ && rect().contains(event->position().toPoint())) emit Clicked();
}

// ----------------------------------------------------------------------------------- TCustomExpandPanel

TCustomExpandPanel::TCustomExpandPanel(QWidget* parent)
    : QWidget(parent), arrow_(new TCustomExpandButton(this)), close_(new TCloseButton(this)) {
    setAutoFillBackground(true);
    // With a fixed vertical policy a layout gives the panel the height of sizeHint, which is its
    // current height; folding therefore works inside a layout too.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    resize(180, 40);
    arrow_->SetEffect(true);
    arrow_->SetPanel(this);
    // The button starts out movable and the panel does not, so the panel's setting has to be
    // passed on.
    arrow_->SetCanMove(canMove_);
    close_->move(width() - 12, 1);
    close_->SetActive(canClose_);
    connect(close_, &TCloseButton::Clicked, this, &TCustomExpandPanel::closeClicked);
    connect(qApp, &QApplication::focusChanged, this, &TCustomExpandPanel::focusMoved);
}

QSize TCustomExpandPanel::sizeHint() const {
    return {180, height()};
}

// The panel's height is the one it folds or unfolds to; what it holds never props it open.
QSize TCustomExpandPanel::minimumSizeHint() const {
    return {QWidget::minimumSizeHint().width(), kFoldedHeight};
}

void TCustomExpandPanel::SetState(TExpandState state) {
    fold(state, this);
}

void TCustomExpandPanel::fold(TExpandState state, QObject* sender) {
    if (state == state_) return;
    if (state == esCollapse) {
        expandedHeight_ = height();
        // The state changes before the resize: resizeEvent records the height of an unfolded
        // panel, and would otherwise replace the kept height with the folded one.
        state_ = esCollapse;
        setPanelHeight(kFoldedHeight);
    } else {
        state_ = esExpand;
        setPanelHeight(expandedHeight_);
    }
    // Written directly, since the arrow's SetState would emit the arrow's own signals for a change
    // it did not start.
    arrow_->state_ = state;
    arrow_->update();
    if (state == esExpand)
        emit OnExpand(sender);
    else
        emit OnCollapse(sender);
}

void TCustomExpandPanel::setPanelHeight(int height) {
    resize(width(), height);
    // Tells a parent layout that the size hint has changed.
    updateGeometry();
}

void TCustomExpandPanel::SetShowBars(bool showBars) {
    showBars_ = showBars;
    update();
}

void TCustomExpandPanel::SetFrame(bool frame) {
    frame_ = frame;
    update();
}

void TCustomExpandPanel::SetCanClose(bool canClose) {
    canClose_ = canClose;
    close_->SetActive(canClose);
}

void TCustomExpandPanel::SetCanMove(bool canMove) {
    canMove_ = canMove;
    arrow_->SetCanMove(canMove);
}

void TCustomExpandPanel::SetAlign(TPanelAlign align) {
    align_ = align;
    // The filter lets the panel follow its parent's resizes. Installing it again on the same
    // parent does not double it.
    if (parentWidget() && align != alNone) parentWidget()->installEventFilter(this);
    placeInParent();
}

bool TCustomExpandPanel::managedByLayout() const {
    const QWidget* parent = parentWidget();
    return parent && parent->layout() &&
           parent->layout()->indexOf(const_cast<TCustomExpandPanel*>(this)) >= 0;
}

void TCustomExpandPanel::placeInParent() {
    QWidget* parent = parentWidget();
    if (!parent || align_ == alNone || managedByLayout()) return;
    // At the bottom of a parent 300 high, a panel of 40 sits at 260 and, once folded to 11, at
    // 289.
    const int top = align_ == alTop ? 0 : parent->height() - height();
    setGeometry(0, top, parent->width(), height());
}

bool TCustomExpandPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) placeInParent();
    return QWidget::eventFilter(watched, event);
}

void TCustomExpandPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    update();
    if (state_ == esExpand) expandedHeight_ = height();
    close_->move(width() - 12, 1);
    // A change of height moves the top of a panel docked at the bottom. The nested call ends by
    // itself, because setting an unchanged geometry raises no further resize.
    placeInParent();
    emit OnResize();
}

void TCustomExpandPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor desktop = desktopColour(*this);
    const QColor window = windowColour(*this);
    const int w = width();
    const int h = height();
    if (frame_ && state_ == esExpand) {
        const int top = kFoldedHeight;
        painter.setPen(desktop);
        painter.drawLine(0, top, 0, h - 2);
        painter.drawLine(w - 2, top, w - 2, h - 2);
        painter.drawLine(0, h - 2, w - 2, h - 2);
        painter.setPen(window);
        painter.drawLine(1, top, 1, h - 3);
        painter.drawLine(w - 1, top, w - 1, h - 1);
        painter.drawLine(0, h - 1, w - 1, h - 1);
        // Without grip bars, a single etched line marks the strip instead.
        if (!showBars_) {
            painter.setPen(desktop);
            painter.drawLine(12, 4, w - 15, 4);
            painter.setPen(window);
            painter.drawLine(12, 5, w - 15, 5);
        }
    }
    if (showBars_) {
        for (int y : {2, 5}) {
            painter.setPen(window);
            painter.drawLine(12, y, w - 15, y);
            painter.setPen(desktop);
            painter.drawLine(12, y + 1, w - 15, y + 1);
        }
    }
}

void TCustomExpandPanel::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // With grip bars a drag can start anywhere on the panel; without them only in the strip
    // between the arrow and the cross, for a width of 180 at x from 12 to 165 and y up to 6.
    if (canMove_ && event->button() == Qt::LeftButton &&
        (showBars_ || (pos.x() >= 12 && pos.x() <= width() - 15 && pos.y() <= 6))) {
        dragging_ = true;
        grabY_ = pos.y();
    }
    emit OnMouseDown(event->button(), event->modifiers(), pos.x(), pos.y());
}

void TCustomExpandPanel::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (dragging_) dragTo(mouseYIn(parentWidget(), event) - grabY_);
    emit OnMouseMove(event->modifiers(), pos.x(), pos.y());
}

void TCustomExpandPanel::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (dragging_) {
        dragging_ = false;
        endDrag();
    }
    emit OnMouseUp(event->button(), event->modifiers(), pos.x(), pos.y());
}

void TCustomExpandPanel::dragTo(int top) {
    QWidget* parent = parentWidget();
    if (!parent) return;
    // Undocked first, otherwise the next resize of the parent or the panel would snap it back to
    // its edge.
    align_ = alNone;
    move(x(), std::clamp(top, 0, std::max(0, parent->height() - height())));
}

void TCustomExpandPanel::endDrag() {
    // Without grip bars the panel stays where it was dropped, undocked.
    if (showBars_ && parentWidget()) SetAlign(y() < parentWidget()->height() / 2 ? alTop : alBottom);
}

void TCustomExpandPanel::closeClicked() {
    if (!canClose_) return;
    hide();
    emit OnClose(this);
}

void TCustomExpandPanel::focusMoved(QWidget* old, QWidget* now) {
    const auto inside = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
    // Moves between the panel's own children do not count as leaving. Neither does a null `now`,
    // which Qt reports when no widget takes the focus, for example when the user switches to
    // another application.
    if (inside(old) && now && !inside(now)) emit OnExit(parentWidget());
}

}  // namespace qor
