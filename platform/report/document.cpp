#include "platform/report/document.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

namespace qor::report {

QSizeF PageSetup::size() const {
    return orientation == Orientation::Portrait ? QSizeF(210.0, 297.0) : QSizeF(297.0, 210.0);
}

QFont unhinted(QFont font) {
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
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
    const Page& p = page(index);
    const QPaintDevice* device = painter.device();
    const double dotsPerMm = (device ? device->logicalDpiY() : 96) / 25.4;
    painter.save();
    int currentFont = -1;
    QRgb currentColor = 0;
    bool penSet = false;
    for (const Element& e : p.elements) {
        switch (e.kind) {
            case Element::Kind::Text: {
                if (e.font != currentFont) {
                    painter.setFont(fonts_.at(static_cast<size_t>(e.font)));
                    currentFont = e.font;
                }
                if (!penSet || currentColor != e.color) {
                    painter.setPen(QColor::fromRgba(e.color));
                    currentColor = e.color;
                    penSet = true;
                }
                painter.drawText(scaled(e.rect, dotsPerMm), e.flags | Qt::TextSingleLine, e.text);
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
                const QImage& img = images_.at(static_cast<size_t>(e.image));
                painter.drawImage(scaled(e.rect, dotsPerMm), img);
                break;
            }
        }
    }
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
    return out;
}

QString Document::textDump() const {
    QString out;
    for (int i = 0; i < pageCount(); ++i) out += pageTextDump(i);
    return out;
}

}  // namespace qor::report
