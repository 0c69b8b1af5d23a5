#pragma once
// What the cash-office wizards' tests share: the widget application, the cash office's base made
// and cleaned around each test, the session's exercise and transfer root (a folder of the test's
// own), the scripted message box, and the way through the first two pages to the cash office
// chosen.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/tests/support_application.h"
#include "ledrin/receipts/cash_office/tests/support_regrec.h"

namespace regrec_test {

class AssistantRegie : public ::testing::Test {
  protected:
    explicit AssistantRegie(const char* application) : application_(application) {}
    void SetUp() override {
        qor::testing::EnsureApplication(application_);
        PreparerRegie();
        qor::SetDmMain(poste.dm.get());
        qor::AnneeExercice = 2018;
        qor::RepTransfert = racine.path();
    }
    void TearDown() override {
        qor::SetDmMain(nullptr);
        NettoyerRegie();
    }
    // From the welcome page, the first establishment and its first régisseur chosen.
    template <class Assistant>
    static void ChoisirRegie(Assistant& w) {
        w.btNextClick();
        w.cbEtablissement->setCurrentIndex(0);
        w.cbRegisseur->setCurrentIndex(0);
    }
    Poste poste;
    QTemporaryDir racine;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};

  private:
    const char* application_;
};

}  // namespace regrec_test
