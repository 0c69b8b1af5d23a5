/*
 * Shows one page of a document as a widget whose size follows the page size, the zoom and the
 * screen resolution. Setters only record the new state and ask for a repaint; the page is rendered
 * in paintEvent(), and only when the page or the effective resolution differs from the cached
 * image.
 */
#include "platform/report/ui/page_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "platform/report/document.h"

namespace qor::report::ui {

namespace {
constexpr int kMarginPx = 12;  // grey border around the page
}

PageView::PageView(std::shared_ptr<const Document> document, QWidget* parent)
    : QWidget(parent), doc_(std::move(document)) {
    // Qt no longer erases the background, so paintEvent() must fill the whole exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(sizeHint());
}

double PageView::screenDpi() const {
    return std::max(1, logicalDpiX());
}

void PageView::setPage(int index) {
    // An out-of-range index goes to the nearest page, and to 0 for an empty document.
    index = std::clamp(index, 0, std::max(0, doc_->pageCount() - 1));
    if (index == page_) return;
    page_ = index;
    update();
}

void PageView::setZoom(double zoom) {
    zoom = std::clamp(zoom, 0.1, 8.0);
    if (qFuzzyCompare(zoom, zoom_)) return;
    zoom_ = zoom;
    resize(sizeHint());
    updateGeometry();
    update();
}

double PageView::zoomForWidth(int width) const {
    const double mm = doc_->pageSize().width();
    // An A4 page, 210 mm at 96 dpi, is about 794 pixels wide; in 900 pixels, less two margins of
    // 12, it gets a zoom of about 1.10.
    return std::max(0.1, (width - 2 * kMarginPx) / (mm * screenDpi() / 25.4));
}

double PageView::zoomForPage(const QSize& area) const {
    const QSizeF mm = doc_->pageSize();
    const double byWidth = (area.width() - 2 * kMarginPx) / (mm.width() * screenDpi() / 25.4);
    const double byHeight = (area.height() - 2 * kMarginPx) / (mm.height() * screenDpi() / 25.4);
    return std::max(0.1, std::min(byWidth, byHeight));
}

QSize PageView::sizeHint() const {
    const QSizeF mm = doc_->pageSize();
    const double px = screenDpi() * zoom_ / 25.4;
    return QSize(qRound(mm.width() * px) + 2 * kMarginPx, qRound(mm.height() * px) + 2 * kMarginPx);
}

void PageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    if (doc_->pageCount() == 0) return;
    const double ratio = devicePixelRatioF();
    // The device ratio is part of the resolution, so a high-density screen gets a sharp image and
    // moving to another screen renders the page again.
    const double dpi = screenDpi() * zoom_ * ratio;
    if (imagePage_ != page_ || !qFuzzyCompare(imageDpi_, dpi)) {
        image_ = doc_->renderPage(page_, dpi);
        image_.setDevicePixelRatio(ratio);
        imagePage_ = page_;
        imageDpi_ = dpi;
        ++renderCount_;
    }
    painter.drawImage(QPoint(kMarginPx, kMarginPx), image_);
}

}  // namespace qor::report::ui
