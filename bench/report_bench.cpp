// Times the report engine on a journal of 10 000 lines (about 250 pages):
//   report_bench pdf [file.pdf]   layout, then the PDF file (a temporary one unless named)
//   report_bench preview          layout, then the preview window until its first page is painted
//   report_bench                  both
// Prints TIME report-journal-1e4-* lines.
// Run under /usr/bin/time -v for the peak memory. Widgets run on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include "platform/report/data_source.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/ui/page_view.h"
#include "platform/report/ui/preview_dialog.h"

using namespace qor;
using namespace qor::report;

namespace {

// Builds a journal in memory, describes its printed layout, and times each stage with one
// restarted timer. The rows come from a fixed formula, so two runs lay out the same data. main
// hands the report to build, which attaches the rows and the bands, then renders it once; the PDF
// and the preview both reuse that document, so their combined figures add the single layout time
// to their own. The column names set with the rows are the keys that the sums, fields, group and
// computed cells look up, so a rename must be made in both places.
constexpr int kLines = 10000;

// Each entry is one to three debit lines followed by one credit line holding their total. Entries
// 1, 2 and 3 take 3, 4 and 2 lines, a cycle of 9.
std::unique_ptr<TableDataSource> journal() {
    auto src = std::make_unique<TableDataSource>(QStringList{"date_J", "NUMERO_ECRITURE", "NUMERO_LIGNE",
                                                             "numero_compte", "LIBELLE", "REFERENCE", "DEBIT",
                                                             "CREDIT"});
    static const char* const accounts[] = {"512000", "401100", "411000", "606300", "445660", "707000"};
    static const char* const labels[] = {"Banque",      "Fournisseurs",   "Clients",
                                         "Fournitures", "TVA déductible", "Ventes de produits"};
    int lines = 0;
    for (int e = 1; lines < kLines; ++e) {
        const int counterparts = 1 + (e * 7) % 3;
        Currency total;
        // The cap is tested here as well as in the outer loop, so the row count is exactly kLines.
        // 3333 entries fill 9999 rows, and entry 3334 stops after its first debit line.
        for (int k = 0; k <= counterparts && lines < kLines; ++k, ++lines) {
            const Currency part = Currency::fromRaw((e * 1237 + k * 9181) % 250000 * 100 + 1000);
            const bool debit = k < counterparts;
            if (debit) total += part;
            // One index serves both arrays, so they must stay parallel and six long. Entry 1 uses
            // accounts 1, 2 and 3.
            const int a = (e + k) % 6;
            // The date moves on by a day every 20 entries through integer division: entries 1 to
            // 19 fall on 2 January, 20 to 39 on the 3rd. The unused amount is a null QVariant, not
            // zero, because the computed account columns test for null.
            src->addRow({QDate(2024, 1, 2).addDays(e / 20), e, k + 1, QString::fromLatin1(accounts[a]),
                         QString::fromUtf8(labels[a]),
                         QStringLiteral("REF %1").arg(e, 5, 10, QLatin1Char('0')),
                         debit ? QVariant::fromValue(part) : QVariant(),
                         debit ? QVariant() : QVariant::fromValue(total)});
        }
    }
    return src;
}

void build(Report& r) {
    r.setTitle(QStringLiteral("Aperçu avant impression du journal des valeurs générales"));
    r.setDocumentName(QStringLiteral("Journal general valeurs generales"));
    r.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    r.setDataSource(journal());
    const QString mask = QStringLiteral("#,##0.00");
    // The names given here are those the carried and total cells ask for below.
    r.addSum(QStringLiteral("debit"), QStringLiteral("DEBIT"));
    r.addSum(QStringLiteral("credit"), QStringLiteral("CREDIT"));

    Band& h = r.addBand(BandKind::PageHeader);
    h.addText(QStringLiteral("Académie : Académie de Lyon"), {0, 0, 100, 4});
    h.addText(QStringLiteral("Exercice 2024"), {150, 0, 40, 4}).setAlignment(Qt::AlignRight);
    h.addText(QStringLiteral("ETABLISSEMENT : 0691234A LYCEE DU PARC LYON"), {0, 5, 120, 4});
    h.addSystem(SystemValue::PageNumber, {150, 5, 40, 4}).setPrefix(QStringLiteral("Page n° "));
    h.addSystem(SystemValue::PageCount, {170, 5, 20, 4}).setPrefix(QStringLiteral("/ "));
    h.addSystem(SystemValue::PrintDate, {150, 10, 40, 4}).setPrefix(QStringLiteral("Le "));
    h.addText(QStringLiteral("JOURNAL GENERAL DES VALEURS GENERALES N°  12"), {0, 15, 190, 5})
        .setAlignment(Qt::AlignHCenter);
    Band& c = r.addBand(BandKind::ColumnHeader);
    const char* heads[] = {"DATE",     "NUMERO",    "DEBITEUR", "CREDITEUR",
                           "INTITULE", "REFERENCE", "DEBITE",   "CREDITE"};
    // Each column starts where the previous one ends (0 + 16 = 16, 16 + 12 = 28) up to 190. The
    // other bands repeat these positions as literals, so a change of width must be carried into
    // them.
    const double x[] = {0, 16, 28, 44, 60, 96, 118, 154}, w[] = {16, 12, 16, 16, 36, 22, 36, 36};
    for (int i = 0; i < 8; ++i) {
        c.addText(QString::fromLatin1(heads[i]), {x[i], 0, w[i], 4})
            .setFrame(Frame{false, false, false, true, 0.2, Qt::black});
    }
    Band& carried = r.addBand(BandKind::ColumnHeader);
    // The first page, index 0, has no earlier amounts to bring forward, so this row is hidden
    // there.
    carried.setBeforePrint([](BandEvent& e) { e.band().setVisible(e.pageIndex() > 0); });
    carried.addText(QStringLiteral("Report"), {60, 0, 36, 4});
    carried.addVariable(QStringLiteral("debit"), VariableView::CarriedIn, {118, 0, 36, 4}, mask)
        .setAlignment(Qt::AlignRight);
    carried.addVariable(QStringLiteral("credit"), VariableView::CarriedIn, {154, 0, 36, 4}, mask)
        .setAlignment(Qt::AlignRight);

    // Grouping on the entry number relies on journal() adding the lines of an entry one after
    // another.
    r.addGroup(QStringLiteral("entry"), QStringLiteral("NUMERO_ECRITURE")).setKeepTogether(true);
    Band& d = r.addBand(BandKind::Detail);
    d.setHeight(5.5);
    // Up to 20 entries share a date, hence the suppression of repeats.
    d.addField(QStringLiteral("date_J"), {0, 0, 16, 4}, QStringLiteral("dd/mm/yyyy"))
        .setSuppressRepeated(true);
    d.addComputed(
        [](const RenderContext& ctx) {
            return ComputedValue{ctx.text(QStringLiteral("NUMERO_ECRITURE")) + QLatin1Char('.') +
                                 ctx.text(QStringLiteral("NUMERO_LIGNE"))};
        },
        {16, 0, 12, 4});
    // The row has a single account number. This cell and the next place it under debtor or
    // creditor, depending on which amount is not null, and leave the other one empty.
    d.addComputed(
        [](const RenderContext& ctx) {
            return ComputedValue{
                ctx.isNull(QStringLiteral("DEBIT")) ? QString() : ctx.text(QStringLiteral("numero_compte"))};
        },
        {28, 0, 16, 4});
    d.addComputed(
        [](const RenderContext& ctx) {
            return ComputedValue{
                ctx.isNull(QStringLiteral("CREDIT")) ? QString() : ctx.text(QStringLiteral("numero_compte"))};
        },
        {44, 0, 16, 4});
    d.addField(QStringLiteral("LIBELLE"), {60, 0, 36, 4});
    d.addField(QStringLiteral("REFERENCE"), {96, 0, 22, 4});
    d.addField(QStringLiteral("DEBIT"), {118, 0, 36, 4}, mask).setAlignment(Qt::AlignRight);
    d.addField(QStringLiteral("CREDIT"), {154, 0, 36, 4}, mask).setAlignment(Qt::AlignRight);

    Band& f = r.addBand(BandKind::PageFooter);
    f.setHeight(6);
    // The last page shows no carried-forward amounts, as the summary band prints the final totals.
    f.setBeforePrint([](BandEvent& e) { e.band().setVisible(!e.isLastPage()); });
    f.addText(QStringLiteral("A reporter"), {60, 1, 36, 4});
    f.addVariable(QStringLiteral("debit"), VariableView::CarriedOut, {118, 1, 36, 4}, mask)
        .setAlignment(Qt::AlignRight);
    f.addVariable(QStringLiteral("credit"), VariableView::CarriedOut, {154, 1, 36, 4}, mask)
        .setAlignment(Qt::AlignRight);
    Band& s = r.addBand(BandKind::Summary);
    s.addText(QStringLiteral("TOTAL DEBIT"), {60, 1, 30, 4});
    s.addVariable(QStringLiteral("debit"), VariableView::Current, {118, 1, 36, 4}, mask)
        .setAlignment(Qt::AlignRight);
    s.addVariable(QStringLiteral("credit"), VariableView::Current, {154, 1, 36, 4}, mask)
        .setAlignment(Qt::AlignRight);
}

}  // namespace

int main(int argc, char** argv) {
    // Must run before QApplication is constructed, since Qt picks its platform plugin there. A
    // value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("all");
    if (mode != QLatin1String("all") && mode != QLatin1String("pdf") && mode != QLatin1String("preview")) {
        QTextStream(stderr) << "usage: report_bench [all | pdf [file.pdf] | preview]\n";
        return 2;
    }
    QTextStream out(stdout);
    QElapsedTimer t;
    // Covers build() too, so the data time includes filling the rows and declaring the bands.
    t.start();
    Report report;
    build(report);
    out << "data: " << report.dataSource()->rowCount() << " lines, " << t.elapsed() << " ms" << Qt::endl;

    t.restart();
    auto doc = report.render();
    const qint64 layout = t.elapsed();
    out << "layout: " << doc->pageCount() << " pages, " << layout << " ms" << Qt::endl;
    out << "TIME report-journal-1e4-layout " << QString::number(layout / 1000.0, 'f', 3) << Qt::endl;

    // Each block excludes only the other's mode, so "all" runs both.
    if (mode != QLatin1String("preview")) {
        // The directory and its contents are deleted at the end of this block, so the file size
        // has to be read inside it.
        QTemporaryDir dir;
        const QString path =
            argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("journal.pdf"));
        t.restart();
        report.printToPdf(*doc, path);
        const qint64 pdf = t.elapsed();
        // Integer division drops the fraction of a kilobyte.
        out << "pdf: " << pdf << " ms, " << QFileInfo(path).size() / 1024
            << " KB; layout + pdf: " << layout + pdf << " ms" << Qt::endl;
        out << "TIME report-journal-1e4-pdf " << QString::number(pdf / 1000.0, 'f', 3) << Qt::endl;
    }
    if (mode != QLatin1String("pdf")) {
        // Restarted before the dialog is constructed, so its construction counts. showMaximized()
        // returns without waiting for a paint, hence the event loop spun until the view reports a
        // render.
        t.restart();
        ui::PreviewDialog dialog(report, doc);
        dialog.showMaximized();
        while (dialog.pageView()->renderCount() == 0) QApplication::processEvents();
        const qint64 shown = t.elapsed();
        out << "preview first page: " << shown << " ms after layout, " << layout + shown << " ms with it"
            << Qt::endl;
        out << "TIME report-journal-1e4-preview-first-page " << QString::number(shown / 1000.0, 'f', 3) << Qt::endl;
        t.restart();
        dialog.lastAction()->trigger();
        // repaint() paints at once instead of queuing an update, so the elapsed time includes the
        // drawing.
        dialog.pageView()->repaint();
        out << "preview last page: " << t.elapsed() << " ms" << Qt::endl;
    }
    return 0;
}
