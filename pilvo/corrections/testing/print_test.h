#pragma once
// What the corrections' print tests stand on: the Qt Gui application their reports lay texts out
// with, the program's state over the base a test has seeded, a folder for the files they write, and
// a report read back from its PDF one text a page (pdftotext -layout).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "ledrin/ledger/tests/references_fixture.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"

namespace qor::pilvo::corrections_test {

// The binary's one Gui application, named as its own argv[0] would name it; never destroyed.
inline void DemarrerApplication(const char* nom) {
    if (QGuiApplication::instance()) return;
    static int argc = 1;
    static QByteArray stocke(nom);
    static char* argv[] = {stocke.data(), nullptr};
    new QGuiApplication(argc, argv);
}

class TestImpression : public ::testing::Test {
  protected:
    // After the base is seeded: the program's state as the modules see it.
    void Demarrer() { state = std::make_unique<qor::testing::ProgramState>(); }
    // `r` rendered into `fichier` of the test's folder and read back, one text a page.
    QStringList Pages(report::Report& r, const QString& fichier) {
        const QString pdf = dossier.filePath(fichier);
        report::writePdf(*r.render(), pdf);
        return qor::testing::PdfPages(pdf);
    }

    QTemporaryDir dossier;
    std::unique_ptr<qor::testing::ProgramState> state;
};

}  // namespace qor::pilvo::corrections_test
