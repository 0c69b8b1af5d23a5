#pragma once
// What the development windows' tests share: a widgets application, the handover tests' base with the
// current establishment, year and working date as the windows read them, and scripted message boxes.
#include <gtest/gtest.h>

#include "framework/establishments.h"
#include "framework/message_dialog.h"
#include "ledrin/closing/handover/tests/support_handover.h"

namespace developments_ui_test {

using namespace handover_test;

class FenetreDev : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    Poste poste;
    qor::TEtablissement etablissement;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
};

}  // namespace developments_ui_test
