#pragma once
// The cash-office prints as a reader sees them: the document written to a PDF file, read back by
// pdftotext. Fonts and the PDF writer need a GUI application; tests run on the offscreen platform.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "platform/report/report.h"

namespace depenses_test {

class Gui : public ::testing::Environment {
  public:
    void SetUp() override {
        if (QGuiApplication::instance()) return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    char nom_[8] = "vavuv";
    char* argv_[2] = {nom_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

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
