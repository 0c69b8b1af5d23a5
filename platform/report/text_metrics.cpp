/*
 * Measures and wraps text as if on a 1200 dpi device and gives the results in millimetres.
 * Measurements are kept per font, and wrapped lines per font and width, so a repeated label is
 * laid out once. Simple text takes a shortcut that adds up glyph advances; whatever the shortcut
 * declines goes through Qt's own layout or metrics. Both ways must agree, since a caller cannot
 * tell which one answered. The caches change on calls that look like plain queries, and nothing
 * here locks them.
 */
#include "platform/report/text_metrics.h"

#include <QFontDatabase>
#include <QTextLayout>
#include <algorithm>

namespace qor::report::detail {

namespace {
constexpr double kReferenceDpi = 1200.0;
// One dot is 25.4 / 1200, about 0.0212 mm. Qt measures in dots, so widths are divided by this on
// the way in and multiplied by it on the way out.
constexpr double kMmPerDot = 25.4 / kReferenceDpi;
constexpr qsizetype kWrappedKept = 50000;
}  // namespace

// The image is never painted on: a single pixel is enough to carry the resolution that fonts are
// measured at. QImage takes whole dots per metre, here 47244.
TextMetrics::TextMetrics() : device_(1, 1, QImage::Format_RGB32) {
    const int dotsPerMeter = qRound(kReferenceDpi / 0.0254);
    device_.setDotsPerMeterX(dotsPerMeter);
    device_.setDotsPerMeterY(dotsPerMeter);
}

// The reference points into a vector and lasts only until another font is added. Asking again for
// the same font adds nothing, which is why ink() may hold its entry while it calls width().
TextMetrics::Entry& TextMetrics::entry(const QFont& font) {
    for (Entry& e : cache_) {
        if (e.font == font) return e;
    }
    QFontMetricsF m(font, &device_);
    QRawFont raw;
    // The raw font stays invalid for a font with kerning or extra spacing, because its glyph
    // advances alone would not give the width. QFont has kerning on by default, so the shortcut
    // works only for fonts that turn it off.
    if (!font.kerning() && font.letterSpacing() == 0 && font.wordSpacing() == 0) {
        raw = QRawFont::fromFont(QFont(font, &device_), QFontDatabase::Latin);
    }
    cache_.push_back(Entry{font, m, m.height() * kMmPerDot, {}, raw});
    return cache_.back();
}

double TextMetrics::lineHeight(const QFont& font) {
    return entry(font).lineHeightMm;
}

QStringList TextMetrics::lines(const QString& text, const QFont& font, double widthMm, bool wrap) {
    if (!wrap) return layOut(text, font, widthMm, false);  // cut at line breaks only: nothing to keep
    Entry& e = entry(font);
    // Widths are compared exactly: two widths that differ by a rounding error get separate tables,
    // which costs a new layout but cannot return lines cut for another width.
    auto table = std::find_if(e.wrapped.begin(), e.wrapped.end(),
                              [widthMm](const Wrapped& w) { return w.widthMm == widthMm; });
    if (table == e.wrapped.end()) table = e.wrapped.insert(e.wrapped.end(), Wrapped{widthMm, {}});
    if (const auto found = table->lines.constFind(text); found != table->lines.constEnd()) return *found;
    // Bounded: a long report of texts that never repeat does not keep them all.
    if (table->lines.size() >= kWrappedKept) table->lines.clear();
    QStringList out;
    // A text clearly narrower than the width is one line whatever the breaking rules: no layout.
    // (One dot of margin: a text that only just fits is left to the layout.)
    if (const auto width = plainWidth(e, text); width && *width < widthMm / kMmPerDot - 1.0) {
        // Trailing blanks are dropped here because layOut() drops them from wrapped lines too.
        QString piece = text;
        while (!piece.isEmpty() && piece.back().isSpace()) piece.chop(1);
        out << piece;
    } else {
        out = layOut(text, font, widthMm, true);
    }
    table->lines.insert(text, out);
    return out;
}

double TextMetrics::width(const QString& line, const QFont& font) {
    QString t = line;
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
    if (t.isEmpty()) return 0;
    Entry& e = entry(font);
    if (const auto w = plainWidth(e, t)) return *w * kMmPerDot;
    return e.metrics.horizontalAdvance(t) * kMmPerDot;
}

std::pair<double, double> TextMetrics::ink(const QString& line, const QFont& font) {
    QString t = line;
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
    if (t.isEmpty()) return {0, 0};
    const Entry& e = entry(font);
    return {e.metrics.leftBearing(t.front()) * kMmPerDot,
            width(t, font) - e.metrics.rightBearing(t.back()) * kMmPerDot};
}

bool plainGlyphText(const QRawFont& raw, const QString& text) {
    if (!raw.isValid() || text.isEmpty() || raw.familyName() != QLatin1String("DejaVu Sans")) return false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (!((u >= 0x20 && u <= 0x7E) || (u >= 0xA0 && u <= 0x17F && u != 0xAD) || u == 0x20AC)) return false;
        // An "f" before a space, a digit or the end of the text cannot form a ligature: "chef 2"
        // is accepted, "effet" is not.
        if (u == u'f' && i + 1 < n && text[i + 1].isLetter()) return false;
    }
    return true;
}

std::optional<double> TextMetrics::plainWidth(Entry& e, const QString& text) const {
    if (!plainGlyphText(e.raw, text)) return std::nullopt;
    const QList<quint32> glyphs = e.raw.glyphIndexesForString(text);
    // Glyph 0 stands for a character the font lacks. Qt would then substitute another font, whose
    // advance is not known here.
    if (glyphs.size() != text.size() || glyphs.contains(0u)) return std::nullopt;
    double width = 0;
    for (const QPointF& a : e.raw.advancesForGlyphIndexes(glyphs)) width += a.x();
    return width;
}

QStringList TextMetrics::layOut(const QString& text, const QFont& font, double widthMm, bool wrap) {
    QString normalised = text;
    // The pair is replaced before the lone carriage return; the other way round "a\r\nb" would
    // become three lines with an empty one in the middle. A final line break yields a last empty
    // line.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalised.split(QLatin1Char('\n'));
    if (!wrap) return paragraphs;

    QStringList out;
    const double widthDots = widthMm / kMmPerDot;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& paragraph : paragraphs) {
        // An empty paragraph still takes a printed line, so blank lines in the text keep their
        // place.
        if (paragraph.isEmpty()) {
            out << QString();
            continue;
        }
        QTextLayout layout(paragraph, font, &device_);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width must be set before the line is read: it decides how many characters the
            // line takes, and so where the next one starts.
            line.setLineWidth(widthDots);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            while (!piece.isEmpty() && piece.back().isSpace()) piece.chop(1);
            out << piece;
        }
        layout.endLayout();
    }
    return out;
}

}  // namespace qor::report::detail
