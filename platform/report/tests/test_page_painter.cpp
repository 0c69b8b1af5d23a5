// Texts painted into a PDF from their glyphs are the texts QPainter::drawText would have written: the
// same glyphs of the same fonts, in the same colours, at the same places, whatever path each text takes.
// And wrapped texts break as the text layout breaks them, around the width where a text stops fitting.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextLayout>
#include <algorithm>

#include "platform/report/document.h"
#include "platform/report/report_output.h"
#include "platform/report/tests/support_report.h"
#include "platform/report/text_metrics.h"

using namespace qor::report;

namespace {

// Every stream of a PDF file, inflated, in file order.
QList<QByteArray> pdfStreams(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = f.readAll();
    QList<QByteArray> out;
    static const QRegularExpression start(QStringLiteral(">>\\s*stream\\r?\\n"));
    for (auto it = start.globalMatch(QString::fromLatin1(data)); it.hasNext();) {
        const auto m = it.next();
        const qsizetype begin = m.capturedEnd();
        const qsizetype end = data.indexOf("endstream", begin);
        QByteArray raw = data.mid(begin, end - begin);
        // qUncompress wants the inflated size first; it grows its buffer when the guess is short.
        QByteArray sized(4, '\0');
        sized[0] = 0x01;  // 16 MiB
        const QByteArray inflated = qUncompress(sized + raw);
        out << (inflated.isEmpty() ? raw.trimmed() : inflated);
    }
    return out;
}

// One glyph shown by a page's content stream: its font resource, its glyph, its fill colour and where it
// lands (each text object starts at the origin; each "x y Td" moves from the previous glyph).
struct Shown {
    QByteArray font, glyph, color;
    double x = 0, y = 0;
};

std::vector<Shown> glyphsShown(const QByteArray& content) {
    std::vector<Shown> out;
    QByteArray font, color;
    double x = 0, y = 0;
    static const QRegularExpression td(QStringLiteral("^(\\S+) (\\S+) Td <([0-9A-Fa-f]+)> Tj$"));
    for (const QByteArray& raw : content.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line == "BT") {
            x = y = 0;
        } else if (line.endsWith(" scn")) {
            color = line.mid(line.indexOf(" cs ") + 4);
        } else if (line.contains(" Tf ")) {
            font = line.left(line.indexOf(' '));
        } else if (const auto m = td.match(QString::fromLatin1(line)); m.hasMatch()) {
            x += m.captured(1).toDouble();
            y += m.captured(2).toDouble();
            out.push_back(Shown{font, m.captured(3).toLatin1(), color, x, y});
        }
    }
    return out;
}

QPageLayout a4() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

struct Text {
    const char* text;  // UTF-8
    QRectF box;        // mm
    int flags;
    int font;  // 0 regular 8 pt, 1 bold 11 pt, 2 regular 9 pt
};

// What each path meets in a report: plain texts of every alignment, accents, degree and euro signs,
// letters the font could join (it must not), no-break spaces, and what must keep Qt's layout: a text
// that leaves its box (clipped), trailing blanks, a narrow no-break space, a ligature character, a tab,
// another script, a vertical alignment other than the top.
const Text kTexts[] = {
    {"Académie : Académie de Lyon", {0, 0, 140, 4.5}, Qt::AlignLeft | Qt::AlignTop, 0},
    {"Page n°12", {150, 5, 40, 4.5}, Qt::AlignRight | Qt::AlignTop, 0},
    {"JOURNAL GENERAL DES VALEURS GENERALES N°  7", {0, 15, 190, 6}, Qt::AlignHCenter | Qt::AlignTop, 1},
    {"office affluent fjord fi fl ffi", {0, 25, 100, 4}, Qt::AlignLeft, 0},
    {"12\u00a0345.67", {150, 25, 40, 4}, Qt::AlignRight | Qt::AlignTop, 0},
    {"1 234.56 €", {150, 30, 40, 4}, Qt::AlignRight | Qt::AlignTop, 2},
    {"Œuvre d'Éloïse, çà et là", {0, 30, 100, 4}, Qt::AlignLeft | Qt::AlignTop, 2},
    {"Mandat de paiement des fournitures scolaires", {0, 35, 20, 4}, Qt::AlignLeft | Qt::AlignTop, 0},
    {"TOTAL ", {0, 40, 40, 4}, Qt::AlignRight | Qt::AlignTop, 1},
    {"12\u202f345.67", {150, 40, 40, 4}, Qt::AlignRight | Qt::AlignTop, 0},
    {"\ufb01n de page", {0, 45, 40, 4}, Qt::AlignLeft | Qt::AlignTop, 0},
    {"a\tb", {0, 50, 40, 4}, Qt::AlignLeft | Qt::AlignTop, 0},
    {"Ελλάδα", {0, 55, 40, 4}, Qt::AlignLeft | Qt::AlignTop, 0},
    {"Centré", {0, 60, 40, 10}, Qt::AlignHCenter | Qt::AlignVCenter, 0},
    {"Page n°12", {150, 65, 40, 4.5}, Qt::AlignRight | Qt::AlignTop, 0},  // met again
    {"", {0, 70, 40, 4}, Qt::AlignLeft | Qt::AlignTop, 0},
};

}  // namespace

TEST(PagePainter, PdfTextsAreTheGlyphsDrawTextWrites) {
    Document doc;
    QFont regular(QStringLiteral("DejaVu Sans"));
    regular.setPointSizeF(8);
    QFont bold = regular;
    bold.setBold(true);
    bold.setPointSizeF(11);
    QFont nine = regular;
    nine.setPointSizeF(9);
    const int fonts[] = {doc.fontIndex(unhinted(regular)), doc.fontIndex(unhinted(bold)),
                         doc.fontIndex(unhinted(nine))};
    // Two pages: the second is painted with what the first already laid out.
    for (int page = 0; page < 2; ++page) {
        Page& p = doc.addPage();
        for (const Text& t : kTexts) {
            Element e;
            e.font = static_cast<std::int16_t>(fonts[t.font]);
            e.flags = t.flags;
            e.rect = t.box.translated(10, 10 + page * 3);
            e.text = QString::fromUtf8(t.text);
            e.color = t.font == 2 ? 0xff204080 : 0xff000000;
            p.elements.push_back(e);
        }
    }

    QTemporaryDir dir;
    const QString painted = dir.filePath(QStringLiteral("painted.pdf"));
    writePdf(doc, painted);

    // Each text through QPainter::drawText, with the same changes of font and pen.
    const QString drawn = dir.filePath(QStringLiteral("drawn.pdf"));
    {
        QPdfWriter writer(drawn);
        writer.setPageLayout(a4());
        writer.setCreator(QStringLiteral("QOR"));
        QPainter painter(&writer);
        const double dotsPerMm = writer.logicalDpiY() / 25.4;
        for (int i = 0; i < doc.pageCount(); ++i) {
            if (i > 0) writer.newPage();
            painter.save();
            int font = -1;
            QRgb color = 0;
            bool penSet = false;
            for (const Element& e : doc.page(i).elements) {
                if (e.font != font) {
                    painter.setFont(doc.fonts()[static_cast<size_t>(e.font)]);
                    font = e.font;
                }
                if (!penSet || color != e.color) {
                    painter.setPen(QColor::fromRgba(e.color));
                    color = e.color;
                    penSet = true;
                }
                const QRectF r(e.rect.x() * dotsPerMm, e.rect.y() * dotsPerMm, e.rect.width() * dotsPerMm,
                               e.rect.height() * dotsPerMm);
                painter.drawText(r, e.flags | Qt::TextSingleLine, e.text);
            }
            painter.restore();
        }
    }

    QList<QByteArray> a = pdfStreams(painted), b = pdfStreams(drawn);
    ASSERT_GE(a.size(), 2);
    ASSERT_GE(b.size(), 2);
    // Page contents first, in page order.
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        const auto mine = glyphsShown(a[page]), theirs = glyphsShown(b[page]);
        ASSERT_EQ(mine.size(), theirs.size());
        EXPECT_GT(mine.size(), 100u);
        for (size_t i = 0; i < mine.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(mine[i].font, theirs[i].font);
            EXPECT_EQ(mine[i].glyph, theirs[i].glyph);
            EXPECT_EQ(mine[i].color, theirs[i].color);
            // Device units of 1/1200 inch: what the file's decimals can tell apart.
            EXPECT_NEAR(mine[i].x, theirs[i].x, 1e-3);
            EXPECT_NEAR(mine[i].y, theirs[i].y, 1e-3);
        }
    }
    // The same font subsets (written in an order Qt does not fix): no font is embedded twice.
    a.erase(a.begin(), a.begin() + 2);
    b.erase(b.begin(), b.begin() + 2);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
}

// Around the width where a text stops fitting on one line: a little narrower than its box it stays
// whole (trailing blanks dropped), a little wider it breaks at the last word that fits, as the layout
// breaks it; the same at a second call, answered from what the first kept.
TEST(PagePainter, WrappedTextsBreakWhereTheLayoutBreaksThem) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8);
    font = unhinted(font);
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(1200 / 0.0254));
    device.setDotsPerMeterY(qRound(1200 / 0.0254));
    const double mmPerDot = 25.4 / 1200;
    // The layout's own width of the text on one line, in mm.
    auto naturalWidth = [&](const QString& text) {
        QTextLayout layout(text, font, &device);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1e9);
        layout.endLayout();
        return line.naturalTextWidth() * mmPerDot;
    };
    detail::TextMetrics metrics;
    const struct {
        const char* text;
        const char* firstLine;  // when the box is slightly narrower than the text
    } cases[] = {
        {"PIECE 1234", "PIECE"},
        {"Fournitures scolaires", "Fournitures"},
        {"Réf. été 2024 €", "Réf. été 2024"},
        {"Achats stockés ", "Achats"},
        {"Charges exceptionnelles sur opérations de gestion", "Charges exceptionnelles sur opérations de"},
        {"Efficacité affluent", "Efficacité"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const QString trimmed = QString(text).remove(QRegularExpression(QStringLiteral("\\s+$")));
        const double w = naturalWidth(trimmed);
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(metrics.lines(text, font, w + 0.5, true), QStringList{trimmed});
            const QStringList narrow = metrics.lines(text, font, w - 0.05, true);
            ASSERT_EQ(narrow.size(), 2);
            EXPECT_EQ(narrow.front(), QString::fromUtf8(c.firstLine));
        }
    }
}
