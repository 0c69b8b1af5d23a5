#pragma once
// What the corrections' print tests stand on besides their Qt Gui application
// (pilvo/testing/gui_application.h): the program's state over the base a test has seeded, a folder
// for the files they write, and a report read back from its PDF one text a page (pdftotext -layout).
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/testing/gui_application.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"

namespace qor::pilvo::corrections_test {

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
