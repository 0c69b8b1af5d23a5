#pragma once
// Printing a rendered report on a printer. Qt's printer belongs to PrintSupport, which brings Widgets
// along: it lives here so that the engine and every data module that builds a report stay free of
// widgets. Callers that print to a printer link qor_report_ui.
#include <QString>

class QPrinter;

namespace qor::report {

class Document;
class Report;

// Prints on a printer set up by the caller (print dialog, or a PDF-file printer). Pages outside the
// printer's chosen range are skipped; the report's printingCompleted() fires only when every page
// printed. Returns whether it fired. Throws ReportError when the printer fails. A PDF-file printer
// writes its file as writePdf does: whole, or nothing and ReportError (a full disk fires nothing).
bool printDocument(Report& report, const Document& document, QPrinter& printer);

// Renders the report and prints `copies` copies on the named printer. Throws ReportError for an
// unknown printer, a number of copies below one, or a failed print.
void printToPrinter(Report& report, const QString& printerName, int copies = 1);

}  // namespace qor::report
