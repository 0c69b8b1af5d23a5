#include "platform/report/ui/printer_output.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"

namespace qor::report {

bool printDocument(Report& report, const Document& document, QPrinter& printer) {
    const int count = document.pageCount();
    int from = 1, to = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(count, printer.toPage() > 0 ? printer.toPage() : count);
    }
    printer.setDocName(document.documentName);
    // The whole sheet is ours (positions count from its corner); a real printer may refuse a layout
    // without margins, so size and orientation are set on their own.
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(document.pageSetup.orientation == Orientation::Landscape
                                   ? QPageLayout::Landscape
                                   : QPageLayout::Portrait);
    // Without the printer's own copies, the copies are printed one after the other in the same job.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        // "Print to file" goes the way of every PDF: written whole, or nothing and an error.
        writePdf(document, printer.outputFileName(), PageSpan{from, to, copies});
        if (from != 1 || to != count) return false;
        emit report.printingCompleted();
        return true;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw ReportError(QStringLiteral("Impossible d'imprimer « %1 » sur « %2 ».")
                              .arg(document.documentName, printer.printerName()));
    }
    bool first = true;
    PagePainter pages(document, painter);
    for (int copy = 0; copy < copies; ++copy) {
        for (int i = from - 1; i < to; ++i) {
            if (!first && !printer.newPage()) {
                painter.end();
                throw ReportError(
                    QStringLiteral("L'impression de « %1 » a échoué.").arg(document.documentName));
            }
            first = false;
            pages.paint(i);
        }
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error ||
        printer.printerState() == QPrinter::Aborted) {
        throw ReportError(QStringLiteral("L'impression de « %1 » a échoué.").arg(document.documentName));
    }
    if (from != 1 || to != count) return false;
    emit report.printingCompleted();
    return true;
}

void printToPrinter(Report& report, const QString& printerName, int copies) {
    if (copies < 1) throw ReportError(QStringLiteral("Nombre d'exemplaires invalide : %1.").arg(copies));
    if (QPrinterInfo::printerInfo(printerName).isNull()) {
        throw ReportError(QStringLiteral("L'imprimante « %1 » est introuvable.").arg(printerName));
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName);
    printer.setCopyCount(copies);
    printDocument(report, *report.render(), printer);
}

}  // namespace qor::report
