#pragma once
// What Ledrin's window tests share over their folder's small base: the widget application started,
// a workstation made the program's main data module for the test, the working date of 15/06/2018
// and the message boxes scripted. The test names its application and fills its base in Preparer().
#include <gtest/gtest.h>

#include <QDate>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/tests/support_application.h"
#include "ledrin/testing/ledrin_test_base.h"

namespace ledrin_test {

class FenetreSurPoste : public ::testing::Test {
  protected:
    explicit FenetreSurPoste(const char* application) : application_(application) {}
    // The folder's base, made before the workstation becomes the main data module.
    virtual void Preparer() {}
    void SetUp() override {
        qor::testing::EnsureApplication(application_);
        Preparer();
        qor::SetDmMain(poste.dm.get());
        qor::DateTravail = QDate(2018, 6, 15);
    }
    void TearDown() override { qor::SetDmMain(nullptr); }

    Poste poste;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};

  private:
    const char* application_;
};

}  // namespace ledrin_test
