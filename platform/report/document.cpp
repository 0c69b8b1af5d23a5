#include "platform/report/document.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <optional>

#include "platform/report/text_metrics.h"

namespace qor::report {

QSizeF PageSetup::size() const {
    return orientation == Orientation::Portrait ? QSizeF(210.0, 297.0) : QSizeF(297.0, 210.0);
}

QFont unhinted(QFont font) {
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    // Latin texts unshaped: the f-ligatures of the report font would reach the PDF as ligature code
    // points (U+FB01...), so that a copied, searched or extracted "certifiées" no longer reads as
    // written. Scripts that need shaping are still shaped.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

Page& Document::addPage() {
    pages_.emplace_back();
    return pages_.back();
}

int Document::fontIndex(const QFont& font) {
    for (size_t i = 0; i < fonts_.size(); ++i) {
        if (fonts_[i] == font) return static_cast<int>(i);
    }
    fonts_.push_back(font);
    return static_cast<int>(fonts_.size() - 1);
}

int Document::addImage(const QImage& image) {
    images_.push_back(image);
    return static_cast<int>(images_.size() - 1);
}

namespace {

QRectF scaled(const QRectF& r, double s) {
    return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
}

}  // namespace

void Document::paintPage(int index, QPainter& painter) const {
    PagePainter(*this, painter).paint(index);
}

// What a text costs to draw, per font of the document: the font's glyphs as the device sees them and
// the texts already turned into glyphs.
struct PagePainter::Glyphs {
    struct Line {
        QGlyphRun run;
        qreal width = 0;
    };
    struct PerFont {
        bool ready = false;
        bool usable = false;  // the device's font resolves to one font file with its own metrics
        QRawFont raw;
        qreal ascent = 0;
        qreal height = 0;
        QHash<QString, std::optional<Line>> lines;  // nullopt: the text goes through the layout
    };
    std::vector<PerFont> fonts;
    bool fastText = false;
};

PagePainter::PagePainter(const Document& document, QPainter& painter)
    : document_(document), painter_(painter), glyphs_(std::make_unique<Glyphs>()) {
    glyphs_->fonts.resize(document.fonts().size());
    // Only the PDF engine (files and printers) takes the glyphs as they are; the screen and images
    // keep the layout (their own glyph cache and rasterising).
    glyphs_->fastText = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf;
}

PagePainter::~PagePainter() = default;

void PagePainter::paint(int index) {
    const Page& p = document_.page(index);
    QPainter& painter = painter_;
    const QPaintDevice* device = painter.device();
    const double dotsPerMm = (device ? device->logicalDpiY() : 96) / 25.4;
    const auto& fonts = document_.fonts();
    painter.save();
    int currentFont = -1;
    QRgb currentColor = 0;
    bool penSet = false;
    Glyphs::PerFont* font = nullptr;
    // Texts drawn from their glyphs that follow one another on one baseline, in one font and colour,
    // go to the device as one run: the same glyphs at the same places, without a text object each.
    struct Pending {
        Glyphs::PerFont* font = nullptr;
        qreal baseline = 0;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    } pending;
    auto flush = [&] {
        if (pending.glyphs.isEmpty()) return;
        QGlyphRun run;
        run.setRawFont(pending.font->raw);
        run.setGlyphIndexes(pending.glyphs);
        run.setPositions(pending.positions);
        painter.drawGlyphRun(QPointF(0, pending.baseline), run);
        pending.glyphs.clear();
        pending.positions.clear();
    };
    auto queue = [&](Glyphs::PerFont* f, qreal x, qreal baseline, const Glyphs::Line& line) {
        if (!pending.glyphs.isEmpty() && (pending.font != f || pending.baseline != baseline)) flush();
        pending.font = f;
        pending.baseline = baseline;
        pending.glyphs.append(line.run.glyphIndexes());
        // Absolute abscissas: each glyph lands where drawing its text alone would put it.
        for (const QPointF& g : line.run.positions()) pending.positions.append(QPointF(x + g.x(), 0));
    };
    for (const Element& e : p.elements) {
        // Anything but a text of the same font and colour ends the run first.
        if (e.kind != Element::Kind::Text || e.font != currentFont || !penSet || e.color != currentColor) flush();
        switch (e.kind) {
            case Element::Kind::Text: {
                if (e.font != currentFont) {
                    painter.setFont(fonts.at(static_cast<size_t>(e.font)));
                    currentFont = e.font;
                    font = &glyphs_->fonts.at(static_cast<size_t>(e.font));
                    if (glyphs_->fastText && !font->ready) {
                        // The painter's font is the document's font resolved for this device.
                        font->ready = true;
                        font->raw = QRawFont::fromFont(painter.font(), QFontDatabase::Latin);
                        font->usable = font->raw.isValid() && !painter.font().kerning() &&
                                       painter.font().letterSpacing() == 0 &&
                                       painter.font().wordSpacing() == 0;
                        font->ascent = font->raw.ascent();
                        font->height = font->raw.ascent() + font->raw.descent();
                    }
                }
                if (!penSet || currentColor != e.color) {
                    painter.setPen(QColor::fromRgba(e.color));
                    currentColor = e.color;
                    penSet = true;
                }
                const QRectF r = scaled(e.rect, dotsPerMm);
                if (e.text.isEmpty()) break;
                if (glyphs_->fastText && font->usable) {
                    // As QPainter::drawText lays out one line: left, right or centred in the box,
                    // from its top; it clips a text that leaves its box, so such a text keeps that path.
                    const int h = e.flags & Qt::AlignHorizontal_Mask;
                    const int v = e.flags & Qt::AlignVertical_Mask;
                    const bool simpleFlags = (v == 0 || v == Qt::AlignTop) &&
                                             (h == 0 || h == Qt::AlignLeft || h == Qt::AlignRight ||
                                              h == Qt::AlignHCenter) &&
                                             (e.flags & ~(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask |
                                                          Qt::TextSingleLine)) == 0;
                    const Glyphs::Line* line = nullptr;
                    if (simpleFlags) {
                        auto found = font->lines.find(e.text);
                        if (found == font->lines.end()) {
                            std::optional<Glyphs::Line> made;
                            const QString& t = e.text;
                            // Leading or trailing blanks change how drawText measures the line.
                            if (t.front() != QLatin1Char(' ') && t.back() != QLatin1Char(' ') &&
                                detail::plainGlyphText(font->raw, t)) {
                                QList<quint32> indexes = font->raw.glyphIndexesForString(t);
                                if (indexes.size() == t.size() && !indexes.contains(0u)) {
                                    const QList<QPointF> advances = font->raw.advancesForGlyphIndexes(indexes);
                                    QList<QPointF> positions;
                                    positions.reserve(advances.size());
                                    qreal x = 0;
                                    for (const QPointF& a : advances) {
                                        positions.append(QPointF(x, 0));
                                        x += a.x();
                                    }
                                    Glyphs::Line l;
                                    l.run.setRawFont(font->raw);
                                    l.run.setGlyphIndexes(indexes);
                                    l.run.setPositions(positions);
                                    l.width = x;
                                    made = std::move(l);
                                }
                            }
                            found = font->lines.insert(e.text, std::move(made));
                        }
                        if (*found) line = &**found;
                    }
                    if (line) {
                        qreal xoff = 0;
                        if (h == Qt::AlignRight) {
                            xoff = r.width() - line->width;
                        } else if (h == Qt::AlignHCenter) {
                            xoff = (r.width() - line->width) / 2;
                        }
                        const QRectF bounds(r.x() + xoff, r.y(), line->width, font->height);
                        if (r.contains(bounds)) {
                            queue(font, r.x() + xoff, r.y() + font->ascent, *line);
                            break;
                        }
                    }
                }
                flush();
                painter.drawText(r, e.flags | Qt::TextSingleLine, e.text);
                break;
            }
            case Element::Kind::Line: {
                painter.setPen(QPen(QColor::fromRgba(e.color), std::max(0.0, e.penWidth * dotsPerMm),
                                    Qt::SolidLine, Qt::FlatCap));
                penSet = false;
                painter.drawLine(QPointF(e.rect.left() * dotsPerMm, e.rect.top() * dotsPerMm),
                                 QPointF(e.rect.right() * dotsPerMm, e.rect.bottom() * dotsPerMm));
                break;
            }
            case Element::Kind::Box: {
                if (e.penWidth > 0) {
                    painter.setPen(QPen(QColor::fromRgba(e.color), e.penWidth * dotsPerMm));
                } else {
                    painter.setPen(Qt::NoPen);
                }
                penSet = false;
                painter.setBrush(qAlpha(e.fill) ? QBrush(QColor::fromRgba(e.fill)) : QBrush(Qt::NoBrush));
                painter.drawRect(scaled(e.rect, dotsPerMm));
                painter.setBrush(Qt::NoBrush);
                break;
            }
            case Element::Kind::Image: {
                const QImage& img = document_.images().at(static_cast<size_t>(e.image));
                painter.drawImage(scaled(e.rect, dotsPerMm), img);
                break;
            }
        }
    }
    flush();
    painter.restore();
}

QImage Document::renderPage(int index, double dpi) const {
    // Fonts follow the device's whole-number resolution: positions use the same one.
    const int wholeDpi = std::max(1, qRound(dpi));
    const QSizeF mm = pageSize();
    const QSize px(qRound(mm.width() * wholeDpi / 25.4), qRound(mm.height() * wholeDpi / 25.4));
    QImage image(px, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(wholeDpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintPage(index, painter);
    return image;
}

namespace {

QString cutLine(const CutText& c) {
    return QStringLiteral("!! cut: « %1 » needs %2 mm of %3, has %4 mm")
        .arg(c.text, QString::number(c.needMm, 'f', 1), c.height ? QStringLiteral("height") : QStringLiteral("width"),
             QString::number(c.haveMm, 'f', 1));
}

char alignmentLetter(int flags) {
    if (flags & Qt::AlignRight) return 'R';
    if (flags & Qt::AlignHCenter) return 'C';
    return 'L';
}

}  // namespace

QString Document::pageTextDump(int index) const {
    const Page& p = page(index);
    std::vector<const Element*> texts;
    for (const Element& e : p.elements) {
        if (e.kind == Element::Kind::Text && !e.text.isEmpty()) texts.push_back(&e);
    }
    // Tenths of a millimetre, so that sorting agrees with what is printed.
    auto tenth = [](double v) { return qRound64(v * 10.0); };
    std::stable_sort(texts.begin(), texts.end(), [&](const Element* a, const Element* b) {
        const auto ya = tenth(a->rect.top()), yb = tenth(b->rect.top());
        if (ya != yb) return ya < yb;
        return tenth(a->rect.left()) < tenth(b->rect.left());
    });
    QString out =
        QStringLiteral("=== page %1/%2 (n° %3) ===\n").arg(index + 1).arg(pageCount()).arg(p.number);
    // Each number as "%<width>.1f" would print it (the same conversion, right-aligned in the width),
    // appended in place: a formatted string per text costs more than the whole dump otherwise.
    auto number = [&out](double v, int width) {
        const QString n = QString::number(v, 'f', 1);
        for (qsizetype i = n.size(); i < width; ++i) out += QLatin1Char(' ');
        out += n;
        out += QLatin1Char(' ');
    };
    out.reserve(out.size() + static_cast<qsizetype>(texts.size()) * 60);
    for (const Element* e : texts) {
        const QFont& f = fonts_.at(static_cast<size_t>(e->font));
        number(e->rect.left(), 6);
        number(e->rect.top(), 6);
        number(e->rect.width(), 6);
        number(e->rect.height(), 5);
        out += QLatin1Char(alignmentLetter(e->flags));
        out += QLatin1Char(f.bold() ? 'b' : ' ');
        out += QLatin1Char(' ');
        out += e->text;
        out += QLatin1Char('\n');
    }
    for (const CutText& c : p.cuts) out += cutLine(c) + QLatin1Char('\n');
    return out;
}

QStringList Document::cutTexts() const {
    QStringList out;
    for (int i = 0; i < pageCount(); ++i) {
        for (const CutText& c : page(i).cuts) {
            out << QStringLiteral("« %1 », page %2: %3").arg(documentName).arg(i + 1).arg(cutLine(c));
        }
    }
    return out;
}

QString Document::textDump() const {
    QString out;
    for (int i = 0; i < pageCount(); ++i) out += pageTextDump(i);
    return out;
}

}  // namespace qor::report
