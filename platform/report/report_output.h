#pragma once
// Output helpers shared by the preview and by callers that print without it, and the headless mode
// that tests use in place of the preview window.
#include <QString>
#include <optional>

namespace qor::report {

class Document;
class Report;

// Writes the document into a PDF file, whole or not at all: when the file cannot be written (a
// full disk among others) nothing is left at `path` and ReportError says why, naming the file.
void writePdf(const Document& document, const QString& path);
// The pages `first` to `last` (from 1; 0 for the last page), `copies` times one after the other.
struct PageSpan {
    int first = 1;
    int last = 0;
    int copies = 1;
};
void writePdf(const Document& document, const QString& path, PageSpan span);

// Headless mode: where the preview would open, the document is printed into `folder` as
// "<n>-<document name>.pdf" with its text dump beside it ("<n>-<document name>.txt"), and
// printingCompleted() fires, as if the user had printed from the preview (only once the PDF is
// whole on the disk: a PDF that could not be written raises ReportError and fires nothing). With `printFromPreview`
// false, the preview behaves as if closed without printing: the dump is written, no PDF, no signal.
struct HeadlessSettings {
    QString folder;
    bool printFromPreview = true;
};
void setHeadless(std::optional<HeadlessSettings> settings);
std::optional<HeadlessSettings> headless();

// What the preview does in headless mode. Returns the path of the PDF written (empty when the
// preview "closed without printing").
QString runHeadless(Report& report, const Document& document, const HeadlessSettings& settings);

}  // namespace qor::report
