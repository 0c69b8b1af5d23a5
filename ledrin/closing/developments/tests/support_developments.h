#pragma once
// What the development tests share on top of the handover tests' base (its establishments, accounts
// and workstations): a Qt application for the prints, a print run headless into a PDF read back with
// pdftotext, and the books check at the end of each test.
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include "framework/report_heading.h"
#include "ledrin/closing/handover/tests/support_handover.h"
#include "ledrin/ledger/general_journal.h"
#include "platform/text/currency.h"

namespace developments_test {

using namespace handover_test;

qor::Currency C(const char* texte);
void ApplicationGui();
QString TextePdf(const QString& pdf);

// The base of the handover tests, the developments' own tables emptied too, and the books check on
// leaving.
class BaseDev : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // A preview that prints (or only shows) into a PDF of the temporary folder; `pdf` is its path.
    qor::ledrin::ledger::TApercu Apercu(bool imprimer);
    QTemporaryDir dossier;
    QString pdf;
    qor::TEntetePage entete;
    Poste poste;
};

}  // namespace developments_test
