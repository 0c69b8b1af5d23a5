#pragma once
// The cash-office prints as a reader sees them: the document written to a PDF file, read back by
// pdftotext. Fonts and the PDF writer need a GUI application; tests run on the offscreen platform.
#include <QProcess>
#include <QTemporaryDir>

#include "platform/report/report.h"
#include "vavuv/receptions/tests/gui_environment.h"

namespace depenses_test {

// The offscreen GUI application a printing test program registers.
using regies_test::Gui;

inline QString TexteDuPdf(qor::report::Report& r) {
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("document.pdf"));
    r.printToPdf(pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace depenses_test
