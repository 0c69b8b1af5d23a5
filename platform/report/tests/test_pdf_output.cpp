// The printed journal as a PDF read back with pdftotext, and the headless mode.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <set>

#include "platform/file/testing/full_disk.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"
#include "platform/report/tests/support_report.h"

using namespace qor;
using namespace qor::report;
using namespace qor::report::testing;

namespace {

// Counts the printing-completed signals of a report.
struct SignalCount {
    // The lambda holds `this` and the connection has no context object, so the counter must stay
    // at its address and outlive the last print of the report. Tests that compare counts connect
    // it before the print they measure.
    explicit SignalCount(Report& r) {
        QObject::connect(&r, &Report::printingCompleted, [this] { ++fired; });
    }
    int count() const { return fired; }
    int fired = 0;
};

// Thousands are grouped by a single blank, as in "12 345.67", while columns are set apart by two
// or more. That difference is what lets two neighbouring amounts be told apart.
const QString kAmount = QStringLiteral("(\\d{1,3}(?: \\d{3})*\\.\\d{2})");

// Takes a copy because `remove` edits in place: "12 345.67" becomes "12345.67" before parsing.
Currency amountOf(QString text) {
    return Currency::parse(text.remove(QLatin1Char(' '))).value();
}

// The two amounts printed after `label` on a page, or nothing.
std::optional<std::pair<Currency, Currency>> amountsAfter(const QString& page, const QString& label) {
    // The lazy skip makes the first amount match whole; a greedy one would leave only "5.67" of
    // "12 345.67". The blank required after the label keeps "Report" from matching a longer word,
    // and since it may be a line end, the amounts can also stand on the line just below. The final
    // anchor ties the pair to the end of its line.
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral("\\s.*?") + kAmount +
                                    QStringLiteral("\\s{2,}") + kAmount + QStringLiteral("\\s*$"),
                                QRegularExpression::MultilineOption);
    const auto m = re.match(page);
    if (!m.hasMatch()) return std::nullopt;
    return std::pair{amountOf(m.captured(1)), amountOf(m.captured(2))};
}

}  // namespace

// Replays the journal from the PDF text alone: `debit` and `credit` start at the carry-forward and
// grow with the lines read back, so the totals printed at the top and bottom of the pages can be
// checked against them. With 100.00 of debit on page 1, "A reporter" must show 12 445.67 there and
// "Report" the same on page 2.
TEST(PdfOutput, PrintedJournalShowsHeadersPagesCarryForwardsAndTotals) {
    const auto lines = journalLines(90);
    const Currency carried = Currency::fromRaw(123456700);  // 12 345.67 from the earlier journals
    Report report;
    buildJournal(report, carried);
    report.setDataSource(journalSource(lines));
    SignalCount completed(report);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.pdf"));
    const auto doc = report.render();
    report.printToPdf(*doc, path);
    EXPECT_EQ(completed.count(), 1);

    const QStringList pages = pdfPages(path);
    ASSERT_EQ(pages.size(), doc->pageCount());
    // Three pages give a first, a middle and a last one, so the opening, the running and the final
    // totals are all exercised.
    ASSERT_GE(pages.size(), 3);

    std::map<std::pair<int, int>, const JournalLine*> byNumber;
    // The map points into `lines`, which must stay unchanged while the map is in use.
    for (const JournalLine& l : lines) byNumber[{l.entry, l.line}] = &l;
    std::map<int, std::set<int>> pagesOfEntry;
    const QRegularExpression lineRe(
        QStringLiteral("^[ \\t]*(?:\\d\\d/\\d\\d/\\d{4}[ \\t]+)?(\\d+)\\.(\\d+)[ \\t]"),
        QRegularExpression::MultilineOption);
    // Declared outside the page loop because the totals run through the whole journal and are not
    // reset on a new page.
    Currency debit = carried, credit = carried;
    int printedLines = 0;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const QString& page = pages[p];
        // pdftotext renders runs of blanks as one.
        for (const char* header : {"Académie : Académie de Lyon", "Exercice 2024", "ETABLISSEMENT :",
                                   "JOURNAL GENERAL DES VALEURS GENERALES N°  7", "Le 15/03/2024"}) {
            EXPECT_TRUE(page.simplified().contains(QString::fromUtf8(header).simplified())) << header;
        }
        const auto number = QRegularExpression(QStringLiteral("Page n°\\s+(\\d+)")).match(page);
        ASSERT_TRUE(number.hasMatch());
        EXPECT_EQ(number.captured(1).toInt(), p + 1);

        // Brought forward: the opening carry-forward on the first page, the running totals after it.
        EXPECT_EQ(page.contains(QLatin1String("REPORT DEBIT")), p == 0);
        if (p == 0) {
            const auto opening = amountsAfter(page, QStringLiteral("REPORT CREDIT"));
            ASSERT_TRUE(opening);
            EXPECT_EQ(opening->first, carried);
            EXPECT_EQ(opening->second, carried);
        } else {
            // Must come before this page's lines are added, while the sums still stand at the end
            // of the previous page. Matching is case-sensitive, so "REPORT" is not taken for this
            // label.
            const auto in = amountsAfter(page, QStringLiteral("Report"));
            ASSERT_TRUE(in);
            EXPECT_EQ(in->first, debit);
            EXPECT_EQ(in->second, credit);
        }

        for (auto it = lineRe.globalMatch(page); it.hasNext();) {
            const auto m = it.next();
            const auto found = byNumber.find({m.captured(1).toInt(), m.captured(2).toInt()});
            // A number absent from the source stops the test here, before the iterator is
            // dereferenced.
            ASSERT_NE(found, byNumber.end()) << m.captured(0).toStdString();
            const JournalLine& l = *found->second;
            // The line shows its own amount.
            const QString text = page.mid(
                m.capturedStart(), page.indexOf(QLatin1Char('\n'), m.capturedStart()) - m.capturedStart());
            // Relies on a line having a credit whenever it has no debit.
            const Currency own = l.debit ? *l.debit : *l.credit;
            // Formatting with the report's own number format keeps the separators the same as in
            // print.
            EXPECT_TRUE(text.contains(formatMask(own, QStringLiteral("#,##0.00"), report.numberFormat())))
                << text.toStdString();
            if (l.debit) debit += *l.debit;
            if (l.credit) credit += *l.credit;
            // A set, so several lines of one entry on the same page count as one page.
            pagesOfEntry[l.entry].insert(static_cast<int>(p));
            ++printedLines;
        }

        if (p + 1 < pages.size()) {
            // Read after the page's lines were added, so the sums now include them.
            const auto out = amountsAfter(page, QStringLiteral("A reporter"));
            ASSERT_TRUE(out);
            EXPECT_EQ(out->first, debit);
            EXPECT_EQ(out->second, credit);
        } else {
            EXPECT_FALSE(page.contains(QLatin1String("A reporter")));
            const auto totals = amountsAfter(page, QStringLiteral("TOTAL CREDIT"));
            ASSERT_TRUE(totals);
            EXPECT_EQ(totals->first, debit);
            EXPECT_EQ(totals->second, credit);
        }
    }
    // The lookup above accepts a number printed twice and cannot notice a missing one; the count
    // can.
    EXPECT_EQ(printedLines, static_cast<int>(lines.size()));
    // Balanced entries: both totals are the carry-forward plus the same sum, computed independently.
    Currency expected = carried;
    // A line without a debit adds zero.
    for (const JournalLine& l : lines) expected += l.debit.value_or(Currency{});
    EXPECT_EQ(debit, expected);
    EXPECT_EQ(credit, expected);
    // Keep-together: no entry is split over two pages.
    for (const auto& [entry, onPages] : pagesOfEntry) EXPECT_EQ(onPages.size(), 1u) << "entry " << entry;
}

TEST(PdfOutput, FailuresThrowAndDoNotSignal) {
    Report report;
    buildJournal(report, Currency{});
    report.setDataSource(journalSource(journalLines(3)));
    SignalCount completed(report);
    QTemporaryDir dir;
    // Nothing creates the two folders inside the fresh temporary directory, so the file has
    // nowhere to go.
    EXPECT_THROW(report.printToPdf(dir.filePath(QStringLiteral("missing/folder/x.pdf"))), ReportError);
    EXPECT_EQ(completed.count(), 0);
}

// A PDF written onto a full disk: an error naming the file, no printing-completed signal (so
// nothing the print stands for is committed) and no file, neither empty nor partial.
TEST(PdfOutput, OnAFullDiskThrowsNamingTheFileLeavesNoFileAndDoesNotSignal) {
    file::testing::FullDisk disk;
    // Where the full disk cannot be set up, the test is skipped with the reason instead of
    // failing.
    if (!disk.ready()) GTEST_SKIP() << disk.reason().toStdString();
    Report report;
    buildJournal(report, Currency{});
    report.setDataSource(journalSource(journalLines(40)));
    const auto doc = report.render();
    // One counter serves both cases, so it has to remain at zero through the whole loop.
    SignalCount completed(report);
    struct Case {
        const char* name;
        std::function<void()> print;
        QString file;
    } cases[] = {
        {"printed to a PDF file", [&] { report.printToPdf(*doc, disk.filePath(QStringLiteral("journal.pdf"))); },
         disk.filePath(QStringLiteral("journal.pdf"))},
        {"printed from the headless preview",
         [&] { runHeadless(report, *doc, HeadlessSettings{disk.path(), true}); },
         disk.filePath(QStringLiteral("%1-Journal_general_valeurs_generales.pdf"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Caught by hand because the message is inspected too; an exception of another type leaves
        // the test and fails it.
        try {
            c.print();
            ADD_FAILURE() << "printed onto a full disk";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Espace disque insuffisant : le fichier « ")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().endsWith(QStringLiteral(".pdf » n'a pas pu être écrit.")))
                << e.message().toStdString();
        }
        EXPECT_EQ(completed.count(), 0);
        // Both cases write to the same disk, so a file left by the first would show up in the
        // second as well.
        EXPECT_EQ(disk.leftFiles(), QStringList());
    }
}

TEST(PdfOutput, HeadlessModePrintsOrClosesWithoutPrinting) {
    Report report;
    buildJournal(report, Currency{});
    report.setDataSource(journalSource(journalLines(5)));
    const auto doc = report.render();
    SignalCount completed(report);
    QTemporaryDir dir;

    // With `true` the run prints and returns the path of the PDF, from which the test derives the
    // name of the text dump written beside it.
    const QString pdf = runHeadless(report, *doc, HeadlessSettings{dir.path(), true});
    EXPECT_EQ(completed.count(), 1);
    EXPECT_TRUE(pdf.endsWith(QLatin1String("-Journal_general_valeurs_generales.pdf"))) << pdf.toStdString();
    EXPECT_TRUE(pdfPages(pdf).value(0).contains(QLatin1String("TOTAL DEBIT")));
    // `replace` edits in place, hence the copy of the constant path.
    QFile dump(QString(pdf).replace(QLatin1String(".pdf"), QLatin1String(".txt")));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(dump.readAll()), doc->textDump());

    // With `false` the run returns an empty path, and the count stays at the 1 left by the
    // previous run.
    EXPECT_TRUE(runHeadless(report, *doc, HeadlessSettings{dir.path(), false}).isEmpty());
    EXPECT_EQ(completed.count(), 1);
}

TEST(PdfOutput, LandscapeReportsPrintOnLandscapePages) {
    Report report;
    report.pageSetup().orientation = Orientation::Landscape;
    report.pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    // Taken in millimetres, the box ends at 280: beyond the 210 of an upright A4 page, but inside
    // the 297 of a landscape one.
    report.addBand(BandKind::Title).addText(QStringLiteral("Balance"), {250, 0, 30, 5});
    QTemporaryDir dir;
    const QString direct = dir.filePath(QStringLiteral("direct.pdf"));
    report.printToPdf(direct);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {direct});
    // Waits up to 60 seconds; the result is also false when `pdfinfo` could not be started.
    ASSERT_TRUE(info.waitForFinished(60000));
    // Width comes first: 842 x 595 points is A4 on its side, upright it would read 595 x 842.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QLatin1String("842 x 595")));
    EXPECT_TRUE(pdfPages(direct).value(0).contains(QLatin1String("Balance")));
}

// Words the report font could join with its f-ligatures read back from the PDF as they were written,
// whatever path each text takes: a plain text, a bold one, a memo laid out on one line, a memo wrapped
// on two, a text in another font.
TEST(PdfOutput, TextsReadBackAsWrittenWithoutLigatureCharacters) {
    // The words hold ff, fi, fl, ffi and ffl, as in "affectées", "certifiées", "fluide", "office"
    // and "affluent". Items below refer to the texts by index, so their order matters.
    const QStringList texts = {QStringLiteral("Liquidation provisoire prestations certifiées"),
                               QStringLiteral("Ressources nouvelles non affectées"),
                               QStringLiteral("Décision budgétaire modificative : office, fluide, affluent"),
                               QStringLiteral("suffisante"),
                               QStringLiteral("efficiente"),
                               QStringLiteral("Définitive")};
    Report report;
    Band& band = report.addBand(BandKind::Title);
    band.setHeight(60);
    band.addText(texts[0], {0, 0, 150, 5});
    band.addText(texts[1], {0, 6, 150, 5}).setBold(true);
    band.addMemo(texts[2], {0, 12, 150, 5}).setWordWrap(true);
    // The box is too narrow for both words on one line and high enough for two, so the break falls
    // at the blank between them.
    TextItem& narrow = band.addMemo(texts[3] + QStringLiteral(" ") + texts[4], {0, 20, 22, 10});
    narrow.setWordWrap(true);
    QFont other(QStringLiteral("DejaVu Serif"));
    other.setPointSizeF(10);
    band.addText(texts[5], {0, 40, 150, 6}).setFont(other);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ligatures.pdf"));
    report.printToPdf(path);
    const QString page = pdfPages(path).value(0);
    for (const QString& t : texts)
        EXPECT_TRUE(page.contains(t)) << t.toStdString() << "\n" << page.toStdString();
    // Proves that the wrapped path was really taken; on a single line the checks above would pass
    // without testing it.
    EXPECT_FALSE(page.contains(texts[3] + QStringLiteral(" ") + texts[4])) << "the narrow memo is wrapped";
    QString ligatures;
    // U+FB00 to U+FB06 are the Latin ligature characters of Unicode. Collecting them makes a
    // failure show which ones were found.
    for (const QChar c : page)
        if (c.unicode() >= 0xFB00 && c.unicode() <= 0xFB06) ligatures += c;
    EXPECT_EQ(ligatures, QString());
}
