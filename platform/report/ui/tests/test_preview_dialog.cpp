// The preview window: navigation over lazily painted pages, and the printing-completed signal, which
// fires for a print or a PDF from the preview and never for a preview closed without printing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/report/data_source.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"
#include "platform/report/ui/page_view.h"
#include "platform/report/ui/preview_dialog.h"

using namespace qor;
using namespace qor::report;
using namespace qor::report::ui;

namespace {

// Widgets need a QApplication and a process may hold a single one. SetUp leaves an existing
// instance alone; app_ then stays empty and TearDown has nothing to destroy.
class WidgetsEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (!QApplication::instance()) app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

  private:
    // QApplication keeps using argc and argv after its constructor, so both must outlive it:
    // declared before app_, they are destroyed after it. argv_ points into name_ of this same
    // object.
    int argc_ = 1;
    char name_[16] = "preview_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};
// Registered during static initialisation, ahead of RUN_ALL_TESTS. GoogleTest owns the environment
// and deletes it, so the pointer is not to be freed here.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetsEnvironment);

// 150 rows of 5 mm: three pages, "Page n°" on each.
void build(Report& r) {
    r.setTitle(QStringLiteral("Aperçu avant impression du brouillard des valeurs générales"));
    r.setDocumentName(QStringLiteral("Brouillard valeurs generales"));
    auto src = std::make_unique<TableDataSource>(QStringList{"N", "A"});
    // Row i carries the amount i. The 150 rows take 750 mm, more than two A4 sheets of 297 mm,
    // which is why a third page is needed.
    for (int i = 1; i <= 150; ++i) src->addRow({i, QVariant::fromValue(Currency::fromUnits(i))});
    r.setDataSource(std::move(src));
    Band& h = r.addBand(BandKind::PageHeader);
    h.addText(QStringLiteral("Page n°"), {0, 0, 20, 5});
    h.addSystem(SystemValue::PageNumber, {20, 0, 10, 5});
    Band& d = r.addBand(BandKind::Detail);
    d.addField(QStringLiteral("N"), {0, 0, 20, 5});
    d.addField(QStringLiteral("A"), {30, 0, 30, 5}, QStringLiteral("0.00"));
}

// Counts the signal from construction on. The lambda holds `this` and the connection has no
// context object, so the report must not emit once the counter is gone; the tests declare it after
// the report.
struct SignalCount {
    explicit SignalCount(Report& r) {
        QObject::connect(&r, &Report::printingCompleted, [this] { ++fired; });
    }
    int fired = 0;
};

// Counts pages through pdftotext, which ends each page with a form feed: three pages split into
// four pieces, the last one empty. Trailing blank pieces are dropped, so a last page without text
// is not counted, and a tool that does not start gives 0.
int pdfPageCount(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    return static_cast<int>(pages.size());
}

// Runs `f` on the modal preview once it is shown.
void onModalPreview(std::function<void(PreviewDialog&)> f) {
    // Call it before preview(), which blocks: the zero timer waits in the queue until the dialog's
    // own event loop runs it. `f` is captured by copy because this function has returned by then.
    // `f` has to close the dialog, or preview() does not come back.
    QTimer::singleShot(0, [f] {
        auto* dialog = qobject_cast<PreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        f(*dialog);
    });
}

}  // namespace

TEST(PreviewDialog, ShowsTheReportPagesOneAtATime) {
    Report r;
    build(r);
    PreviewDialog dialog(r, r.render());
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(),
              QStringLiteral("Aperçu avant impression du brouillard des valeurs générales"));
    ASSERT_EQ(dialog.pageCount(), 3);
    EXPECT_EQ(dialog.currentPage(), 0);
    EXPECT_FALSE(dialog.previousAction()->isEnabled());
    // repaint() paints at once, without waiting for the event loop. If the page was already
    // painted while events were processed, the count still has to be 1.
    dialog.pageView()->repaint();
    EXPECT_EQ(dialog.pageView()->renderCount(), 1);  // only the page shown was painted

    dialog.nextAction()->trigger();
    EXPECT_EQ(dialog.currentPage(), 1);
    dialog.lastAction()->trigger();
    EXPECT_EQ(dialog.currentPage(), 2);
    EXPECT_FALSE(dialog.nextAction()->isEnabled());
    // A page number past the end leaves the last page (index 2) current.
    dialog.showPage(99);
    EXPECT_EQ(dialog.currentPage(), 2);
    dialog.firstAction()->trigger();
    EXPECT_EQ(dialog.currentPage(), 0);

    // The zoom the dialog opened with. Returning to PageWidth must give the same number, which
    // shows that the window opens fitted to the page width.
    const double width = dialog.pageView()->zoom();
    dialog.setZoom(PreviewDialog::Zoom::Fixed, 2.0);
    EXPECT_DOUBLE_EQ(dialog.pageView()->zoom(), 2.0);
    EXPECT_GT(dialog.pageView()->width(), 1000);
    dialog.setZoom(PreviewDialog::Zoom::PageWidth);
    EXPECT_DOUBLE_EQ(dialog.pageView()->zoom(), width);
}

TEST(PreviewDialog, ClosedWithoutPrintingFiresNothing) {
    Report r;
    build(r);
    SignalCount completed(r);
    {
        // First a dialog driven directly, then the modal path through preview(). One counter
        // covers both, so a signal from either fails the final check.
        PreviewDialog dialog(r, r.render());
        dialog.show();
        QApplication::processEvents();
        dialog.reject();
        EXPECT_FALSE(dialog.printed());
    }
    onModalPreview([](PreviewDialog& d) { d.reject(); });
    EXPECT_FALSE(preview(r));
    EXPECT_EQ(completed.fired, 0);
}

TEST(PreviewDialog, PrintingFromThePreviewFiresOncePerPrint) {
    Report r;
    build(r);
    SignalCount completed(r);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("saved.pdf"));
    onModalPreview([pdf](PreviewDialog& d) {
        EXPECT_TRUE(d.isMaximized());
        // The result of preview() tells whether something was printed or saved, not how the window
        // was closed: it is true here although the dialog ends with reject().
        EXPECT_TRUE(d.saveAsPdf(pdf));
        d.reject();
    });
    EXPECT_TRUE(preview(r));
    EXPECT_EQ(completed.fired, 1);
    EXPECT_EQ(pdfPageCount(pdf), 3);

    // Through a printer: the whole document fires, a page range does not.
    PreviewDialog dialog(r, r.render());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    EXPECT_TRUE(dialog.printTo(printer));
    EXPECT_EQ(completed.fired, 2);
    printer.setPrintRange(QPrinter::PageRange);
    // Pages 1 to 2 of three leave out the last page, so the count stays at 2.
    printer.setFromTo(1, 2);
    EXPECT_FALSE(dialog.printTo(printer));
    EXPECT_EQ(completed.fired, 2);
}

// A report printed in several copies: the preview and its PDF hold it once, the print dialog starts
// at its copies and the printer gets them one after the other.
TEST(PreviewDialog, TheReportsCopiesGoToThePrinterNotIntoThePreview) {
    Report r;
    build(r);
    r.setCopies(2);
    QTemporaryDir dir;
    PreviewDialog dialog(r, r.render());
    EXPECT_EQ(dialog.pageCount(), 3);
    const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
    ASSERT_TRUE(dialog.saveAsPdf(saved));
    EXPECT_EQ(pdfPageCount(saved), 3);
    QPrinter printer(QPrinter::HighResolution);
    // Hands the report's two copies to the printer. The output format is switched to a PDF file
    // only afterwards, and the copy count must survive that.
    dialog.preparePrinter(printer);
    EXPECT_EQ(printer.copyCount(), 2);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    EXPECT_TRUE(dialog.printTo(printer));
    // Two copies of three pages, one after the other in the same file.
    EXPECT_EQ(pdfPageCount(dir.filePath(QStringLiteral("printed.pdf"))), 6);
    r.setCopies(0);
    EXPECT_EQ(r.copies(), 1) << "at least one copy";
}

TEST(PreviewDialog, FailedPrintIsShownAndFiresNothing) {
    Report r;
    build(r);
    SignalCount completed(r);
    QStringList shown;
    // The handler is static and refers to the local `shown`, so it must be reset before this test
    // ends.
    PreviewDialog::setErrorHandler([&shown](QWidget*, const QString& m) { shown << m; });
    PreviewDialog dialog(r, r.render());
    QTemporaryDir dir;
    EXPECT_FALSE(dialog.saveAsPdf(dir.filePath(QStringLiteral("no/such/folder/x.pdf"))));
    PreviewDialog::setErrorHandler(nullptr);
    EXPECT_EQ(completed.fired, 0);
    EXPECT_FALSE(dialog.printed());
    // ASSERT, because the next line reads shown[0].
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Impossible de créer le fichier PDF")));
}

TEST(PreviewDialog, HeadlessModePrintsWithoutAWindow) {
    Report r;
    build(r);
    SignalCount completed(r);
    QTemporaryDir dir;
    // Headless settings are global to the process. The second member decides whether the preview
    // counts as printed: true gives a PDF and the signal, false neither.
    setHeadless(HeadlessSettings{dir.path(), true});
    EXPECT_TRUE(preview(r));
    setHeadless(HeadlessSettings{dir.path(), false});
    EXPECT_FALSE(preview(r));
    // Reset before the checks, so that a failing one cannot leave later tests without windows.
    setHeadless(std::nullopt);
    EXPECT_EQ(completed.fired, 1);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}).size(), 1);
    // Both runs leave a text file, the unprinted one too, and the second does not replace the
    // first.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.txt")}).size(), 2);
}

// A recapitulation that goes with the document: one page, its own name.
void buildFollower(Report& r) {
    r.setDocumentName(QStringLiteral("Recapitulatif"));
    auto src = std::make_unique<TableDataSource>(QStringList{"N"});
    // One row prints the detail band once, hence the single page.
    src->addRow({1});
    r.setDataSource(std::move(src));
    Band& d = r.addBand(BandKind::Detail);
    d.addText(QStringLiteral("RECAPITULATIF"), {0, 0, 60, 5});
}

// The whole text of a PDF, for searching; empty when pdftotext cannot be run.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(PreviewDialog, FollowerGoesWhereTheWholeFirstDocumentWent) {
    Report r;
    build(r);
    Report suite;
    buildFollower(suite);
    // Counts the follower's signal, not that of the first report.
    SignalCount completed(suite);
    QTemporaryDir dir;

    // Saved as PDF: the follower is saved beside it, under its own name; a page range sends nothing.
    PreviewDialog dialog(r, r.render());
    dialog.setFollower(suite, suite.render());
    // The chosen file name is on purpose the follower's own document name, so the two files
    // collide and the follower has to move to "(2)".
    EXPECT_TRUE(dialog.saveAsPdf(dir.filePath(QStringLiteral("Recapitulatif.pdf"))));
    EXPECT_EQ(pdfPageCount(dir.filePath(QStringLiteral("Recapitulatif.pdf"))), 3);  // not overwritten
    EXPECT_TRUE(pdfText(dir.filePath(QStringLiteral("Recapitulatif (2).pdf"))).contains(QStringLiteral("RECAPITULATIF")));
    EXPECT_EQ(completed.fired, 1);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(1, 2);
    EXPECT_FALSE(dialog.printTo(printer));
    EXPECT_EQ(completed.fired, 1);

    // Printed whole: the follower is the next job on the same printer set-up, every page of it.
    printer.setPrintRange(QPrinter::AllPages);
    // Clears the range left by the previous print: with fromPage() at 0, printDocument takes all
    // the pages.
    printer.setFromTo(0, 0);
    EXPECT_TRUE(dialog.printTo(printer));
    EXPECT_EQ(completed.fired, 2);
    // printDocument sets the job name each time, so the printer ends up with the name of the last
    // job. Both jobs write to the same output file, where the follower's text is then found.
    EXPECT_EQ(printer.docName(), QStringLiteral("Recapitulatif"));
    EXPECT_TRUE(pdfText(dir.filePath(QStringLiteral("printed.pdf"))).contains(QStringLiteral("RECAPITULATIF")));

    // Headless: after the first only when it was printed.
    QTemporaryDir headless;
    setHeadless(HeadlessSettings{headless.path(), false});
    EXPECT_FALSE(previewWithFollower(r, r.render(), &suite, suite.render()));
    setHeadless(HeadlessSettings{headless.path(), true});
    EXPECT_TRUE(previewWithFollower(r, r.render(), &suite, suite.render()));
    setHeadless(std::nullopt);
    EXPECT_EQ(completed.fired, 3);
    // Both PDFs come from the second run, the first document and its follower; the unprinted run
    // adds none.
    EXPECT_EQ(QDir(headless.path()).entryList({QStringLiteral("*.pdf")}).size(), 2);
}
