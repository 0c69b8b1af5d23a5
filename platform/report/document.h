#pragma once
// A rendered report: pages of positioned texts, lines, boxes and images, in millimetres. Painting a
// page costs only that page, so a preview shows any page at once whatever the document's length.
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/report/report.h"

class QPainter;

namespace qor::report {

struct Element {
    enum class Kind : std::uint8_t { Text, Line, Box, Image };
    Kind kind = Kind::Text;
    std::int16_t font = 0;  // index in Document::fonts()
    std::int32_t image = -1;
    int flags = 0;  // Qt alignment flags of a text
    QRectF rect;    // mm; a line runs from rect.topLeft() to rect.bottomRight()
    QString text;
    QRgb color = 0xff000000;
    QRgb fill = 0;       // boxes: fill colour, none when its alpha is 0
    float penWidth = 0;  // lines and box outlines, mm; 0: no outline
};

// A fixed text (a column title, a label) its box does not hold whole: wider than the box on one line
// (`needMm` and `haveMm` are widths), or with lines left out of a box that does not grow (heights).
// Data fields are left out: a value may be meant to be cut at its column.
struct CutText {
    QString text;
    double needMm = 0;
    double haveMm = 0;
    bool height = false;
};

struct Page {
    std::vector<Element> elements;
    std::vector<CutText> cuts;
    int number = 1;     // within its numbering
    int numbering = 0;  // which numbering (a group that restarts page numbers opens a new one)
};

class Document {
  public:
    PageSetup pageSetup;
    QString title;
    QString documentName;

    int pageCount() const { return static_cast<int>(pages_.size()); }
    const Page& page(int index) const { return pages_.at(static_cast<size_t>(index)); }
    QSizeF pageSize() const { return pageSetup.size(); }
    const std::vector<QFont>& fonts() const { return fonts_; }
    const std::vector<QImage>& images() const { return images_; }

    // Paints a page on any device (printer, PDF writer, image): millimetres are converted with the
    // device's logical resolution, the page's top-left corner at the device's origin.
    void paintPage(int index, QPainter& painter) const;
    // The page as an image at `dpi` dots per inch (rounded to a whole number), white background.
    QImage renderPage(int index, double dpi) const;

    // Every text of every page with its position (mm, one decimal) and alignment, page by page, top to
    // bottom then left to right: stable across runs, for comparing a layout to a reference. A fixed
    // text its box cuts follows its page's texts as a "!! cut" line saying the room it needs and has,
    // so that a layout pinned by a reference cannot cut a title unnoticed.
    QString textDump() const;
    QString pageTextDump(int index) const;
    // The fixed texts the document cuts, one line each: its name, the page, the text, need and have.
    QStringList cutTexts() const;

    // Building (the paginator).
    Page& addPage();
    std::vector<Page>& pages() { return pages_; }
    int fontIndex(const QFont& font);
    int addImage(const QImage& image);

  private:
    std::vector<Page> pages_;
    std::vector<QFont> fonts_;
    std::vector<QImage> images_;
};

// Paints the pages of one document on one painter, one after another (a PDF file, a printer): a text
// already met in the same font is not laid out again, and on a PDF device a single-line text of plain
// Latin characters that fits its box is drawn from its glyphs without going through Qt's text layout
// (same glyphs at the same positions as the layout would give; anything else takes the layout).
class PagePainter {
  public:
    PagePainter(const Document& document, QPainter& painter);
    ~PagePainter();
    PagePainter(const PagePainter&) = delete;
    PagePainter& operator=(const PagePainter&) = delete;
    void paint(int index);

  private:
    struct Glyphs;
    const Document& document_;
    QPainter& painter_;
    std::unique_ptr<Glyphs> glyphs_;
};

// Font used for both measuring and painting: no hinting, so that a text measures the same at every
// resolution and wrapped lines break at the same words on screen and on paper; no kerning, and no
// ligatures in Latin texts, so that each character prints as its own glyph and the PDF's text reads
// back as the characters written.
QFont unhinted(QFont font);

}  // namespace qor::report
