#pragma once
// One page of a rendered report on screen. Only the page shown is painted, into an image cached for
// the current zoom, so that a document of any length opens at once.
#include <QImage>
#include <QWidget>
#include <memory>

namespace qor::report {
class Document;
}

namespace qor::report::ui {

class PageView : public QWidget {
    Q_OBJECT
  public:
    explicit PageView(std::shared_ptr<const Document> document, QWidget* parent = nullptr);

    int page() const { return page_; }
    void setPage(int index);
    // 1.0 shows the page at its real size on the screen.
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    // Zoom at which the page's width, or the whole page, fits in `area` (pixels).
    double zoomForWidth(int width) const;
    double zoomForPage(const QSize& area) const;

    // Pages painted into an image so far (a new image for each page shown or zoom chosen).
    int renderCount() const { return renderCount_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double screenDpi() const;

    std::shared_ptr<const Document> doc_;
    int page_ = 0;
    double zoom_ = 1.0;
    QImage image_;
    int imagePage_ = -1;
    double imageDpi_ = 0;
    int renderCount_ = 0;
};

}  // namespace qor::report::ui
