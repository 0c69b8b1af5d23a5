// Printing on a printer (a PDF-file printer stands in for a real one): the printing-completed signal
// fires only for the whole document, failures throw, and landscape reports print on landscape pages.
#include <gtest/gtest.h>

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/file/testing/full_disk.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/tests/support_report.h"
#include "platform/report/ui/printer_output.h"

using namespace qor;
using namespace qor::report;
using namespace qor::report::testing;

namespace {

// Counts the signal from construction on. The connection holds `this`, so the counter has to exist
// for as long as the report may emit.
struct SignalCount {
    explicit SignalCount(Report& r) {
        QObject::connect(&r, &Report::printingCompleted, [this] { ++fired; });
    }
    int count() const { return fired; }
    int fired = 0;
};

}  // namespace

TEST(PrinterOutput, PrinterOutputFiresOnlyForTheWholeDocument) {
    Report report;
    buildJournal(report, Currency{});
    report.setDataSource(journalSource(journalLines(60)));
    const auto doc = report.render();
    // The range below asks for page 2, and a one-page document could not tell a partial print from
    // a whole one.
    ASSERT_GE(doc->pageCount(), 2);
    SignalCount completed(report);
    QTemporaryDir dir;

    QPrinter whole(QPrinter::HighResolution);
    whole.setOutputFormat(QPrinter::PdfFormat);
    whole.setOutputFileName(dir.filePath(QStringLiteral("whole.pdf")));
    // The printer has no page range here, so printDocument takes page 1 to the last one and emits
    // before it returns true.
    EXPECT_TRUE(printDocument(report, *doc, whole));
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(pdfPages(whole.outputFileName()).size(), doc->pageCount());

    QPrinter range(QPrinter::HighResolution);
    range.setOutputFormat(QPrinter::PdfFormat);
    range.setOutputFileName(dir.filePath(QStringLiteral("range.pdf")));
    range.setPrintRange(QPrinter::PageRange);
    // From 2 to 2 fails the test for the whole document at its first page: the file is written,
    // but printDocument returns false and emits nothing.
    range.setFromTo(2, 2);
    EXPECT_FALSE(printDocument(report, *doc, range));
    EXPECT_EQ(completed.count(), 1);
    const QStringList printed = pdfPages(range.outputFileName());
    ASSERT_EQ(printed.size(), 1);
    // The page keeps its number in the document; it is not renumbered as the first of the file.
    EXPECT_TRUE(printed[0].contains(QRegularExpression(QStringLiteral("Page n°\\s+2"))));
}

// The print dialog's "print to file" onto a full disk: an error, no signal, no file.
TEST(PrinterOutput, APdfFilePrinterOnAFullDiskThrowsLeavesNoFileAndDoesNotSignal) {
    file::testing::FullDisk disk;
    // Skips, with the reason, where the full disk cannot be set up.
    if (!disk.ready()) GTEST_SKIP() << disk.reason().toStdString();
    Report report;
    buildJournal(report, Currency{});
    report.setDataSource(journalSource(journalLines(20)));
    const auto doc = report.render();
    SignalCount completed(report);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(disk.filePath(QStringLiteral("journal.pdf")));
    // The error must come out of printDocument before its emit, hence the count of 0 below.
    EXPECT_THROW(printDocument(report, *doc, printer), ReportError);
    EXPECT_EQ(completed.count(), 0);
    EXPECT_EQ(disk.leftFiles(), QStringList());
}

TEST(PrinterOutput, AnUnknownPrinterOrNoCopyThrowsAndDoesNotSignal) {
    Report report;
    buildJournal(report, Currency{});
    report.setDataSource(journalSource(journalLines(3)));
    SignalCount completed(report);
    EXPECT_THROW(printToPrinter(report, QStringLiteral("no such printer"), 1), ReportError);
    // The number of copies is checked before the printer is looked up, so this call fails on the 0
    // and the one above on the name. Both throw before the report is rendered.
    EXPECT_THROW(printToPrinter(report, QStringLiteral("no such printer"), 0), ReportError);
    EXPECT_EQ(completed.count(), 0);
}

TEST(PrinterOutput, LandscapeReportsPrintOnLandscapePages) {
    Report report;
    report.pageSetup().orientation = Orientation::Landscape;
    report.pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    // The text runs from 250 to 280 mm, beyond the 210 mm width of a portrait A4 sheet, so it fits
    // only if the page really is landscape.
    report.addBand(BandKind::Title).addText(QStringLiteral("Balance"), {250, 0, 30, 5});
    QTemporaryDir dir;
    const QString direct = dir.filePath(QStringLiteral("direct.pdf"));
    report.printToPdf(direct);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printer.pdf")));
    ASSERT_TRUE(printDocument(report, *report.render(), printer));
    // The direct PDF and the one made through a printer must agree in page size and content.
    for (const QString& path : {direct, printer.outputFileName()}) {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        ASSERT_TRUE(info.waitForFinished(60000));
        // A4 landscape in points, 72 to the inch: 297 mm gives 842 and 210 mm gives 595.
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QLatin1String("842 x 595")));
        // value(0) gives an empty string when there is no page, so the check fails instead of
        // reading past the list.
        EXPECT_TRUE(pdfPages(path).value(0).contains(QLatin1String("Balance")));
    }
}
