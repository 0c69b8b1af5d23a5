#pragma once
// Measures and wraps texts at a fixed reference resolution, so that a layout does not depend on the
// device it is later painted on.
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace qor::report::detail {

// True when Qt's text layout would turn `text` into exactly the font's glyph for each character at the
// font's own advance: a text of printable ASCII and Latin-1 characters (not the soft hyphen), Latin-A
// letters and the euro sign (no line break, no mark, no other script), in the report font DejaVu Sans,
// whose only substitutions there are its f-ligatures ("ff", "fi", "fl"...): a text with an "f" before a
// letter is left to the layout. `raw` is the font as the device sees it, kerning off.
bool plainGlyphText(const QRawFont& raw, const QString& text);

class TextMetrics {
  public:
    TextMetrics();

    // Height of one line of text in the font, in millimetres.
    double lineHeight(const QFont& font);
    // The text cut into printed lines: at every line break and, when `wrap` is set, at word
    // boundaries (inside a word only when the word alone is wider than the width).
    QStringList lines(const QString& text, const QFont& font, double widthMm, bool wrap);
    // Width of one printed line in the font, in millimetres, trailing blanks left out (they print
    // nothing).
    double width(const QString& line, const QFont& font);
    // Where the line's ink starts and ends from its origin (mm): the first glyph's left bearing and
    // the width less the last glyph's right bearing, trailing blanks left out.
    std::pair<double, double> ink(const QString& line, const QFont& font);

  private:
    // Texts already wrapped at one width: a report prints the same labels again and again, and
    // laying a text out costs far more than finding it.
    struct Wrapped {
        double widthMm;
        QHash<QString, QStringList> lines;
    };
    struct Entry {
        QFont font;
        QFontMetricsF metrics;
        double lineHeightMm;
        std::vector<Wrapped> wrapped;
        QRawFont raw;  // the font's glyphs at the reference resolution
    };
    // The text's width in dots when it is one line of plain Latin characters the font has (each
    // character one glyph at the font's own advance), otherwise nothing.
    std::optional<double> plainWidth(Entry& e, const QString& text) const;
    QStringList layOut(const QString& text, const QFont& font, double widthMm, bool wrap);
    Entry& entry(const QFont& font);

    QImage device_;
    std::vector<Entry> cache_;
};

}  // namespace qor::report::detail
