#include "platform/report/report_output.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <exception>
#include <future>
#include <mutex>

#include "platform/file/whole_file.h"
#include "platform/report/document.h"
#include "platform/report/report.h"

namespace qor::report {

namespace {

QPageLayout layoutOf(const Document& d) {
    return QPageLayout(
        QPageSize(QPageSize::A4),
        d.pageSetup.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

std::mutex headlessMutex;
std::optional<HeadlessSettings> headlessSettings;
int headlessSequence = 0;

// Only letters, digits, "-" and "_" from a document name reach a file name.
QString fileStem(const QString& name) {
    QString out;
    for (QChar c : name) {
        const bool safe = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
                          c == QLatin1Char('_');
        out += safe ? c : QLatin1Char('_');
    }
    return out.isEmpty() ? QStringLiteral("rapport") : out.left(80);
}

}  // namespace

void writePdf(const Document& document, const QString& path) { writePdf(document, path, PageSpan{}); }

void writePdf(const Document& document, const QString& path, PageSpan span) {
    const int last = span.last > 0 ? std::min(span.last, document.pageCount()) : document.pageCount();
    const int first = std::max(1, span.first);
    try {
        // Into a temporary file beside the target, which takes its name only once every byte is on
        // the disk: a full disk leaves no empty or partial PDF, and the caller hears of it.
        file::WholeFile out(path);
        {
            QPdfWriter writer(&out.device());
            writer.setPageLayout(layoutOf(document));
            writer.setTitle(document.documentName);
            writer.setCreator(QStringLiteral("QOR"));
            QPainter painter;
            if (!painter.begin(&writer)) {
                throw ReportError(QStringLiteral("Impossible de créer le fichier PDF « %1 ».").arg(path));
            }
            PagePainter pages(document, painter);
            bool firstPage = true;
            for (int copy = 0; copy < std::max(1, span.copies); ++copy) {
                for (int i = first - 1; i < last; ++i) {
                    if (!firstPage) writer.newPage();
                    firstPage = false;
                    pages.paint(i);
                }
            }
            if (!painter.end()) {
                throw ReportError(QStringLiteral("Impossible d'écrire le fichier PDF « %1 ».").arg(path));
            }
        }
        out.commit();
    } catch (const file::FileWriteError& e) {
        if (e.kind() == file::FileWriteError::Kind::CannotCreate)
            throw ReportError(QStringLiteral("Impossible de créer le fichier PDF « %1 ».").arg(path));
        throw ReportError(e.text());
    }
}

void Report::printToPdf(const QString& path) {
    printToPdf(*render(), path);
}

void Report::printToPdf(const Document& document, const QString& path) {
    writePdf(document, path);
    emit printingCompleted();
}

void setHeadless(std::optional<HeadlessSettings> settings) {
    std::lock_guard lock(headlessMutex);
    headlessSettings = std::move(settings);
}

std::optional<HeadlessSettings> headless() {
    std::lock_guard lock(headlessMutex);
    return headlessSettings;
}

QString runHeadless(Report& report, const Document& document, const HeadlessSettings& settings) {
    int n = 0;
    {
        std::lock_guard lock(headlessMutex);
        n = ++headlessSequence;
    }
    if (!QDir().mkpath(settings.folder)) {
        throw ReportError(QStringLiteral("Impossible de créer le dossier « %1 ».").arg(settings.folder));
    }
    const QString stem =
        QDir(settings.folder)
            .filePath(
                QStringLiteral("%1-%2").arg(n, 3, 10, QLatin1Char('0')).arg(fileStem(document.documentName)));
    // The dump is made on a second thread while the PDF is written: both only read the finished
    // document. It is on disk before printingCompleted() fires, as when it was written first.
    auto dumpText = std::async(std::launch::async, [&document] { return document.textDump().toUtf8(); });
    const QString pdf = stem + QStringLiteral(".pdf");
    std::exception_ptr pdfFailure;
    if (settings.printFromPreview) {
        try {
            writePdf(document, pdf);
        } catch (...) {
            pdfFailure = std::current_exception();
        }
    }
    const QByteArray text = dumpText.get();
    try {
        file::WriteWholeFile(stem + QStringLiteral(".txt"), {text});
    } catch (const file::FileWriteError& e) {
        // The PDF's own failure is the one the caller hears of: the dump is only its shadow.
        if (!pdfFailure) throw ReportError(e.text());
    }
    if (pdfFailure) std::rethrow_exception(pdfFailure);
    if (!settings.printFromPreview) return {};
    emit report.printingCompleted();
    return pdf;
}

}  // namespace qor::report
