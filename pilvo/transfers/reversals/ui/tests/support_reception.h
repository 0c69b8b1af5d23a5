#pragma once
// The base the reversal windows' tests start from: establishment 0750047X, user 947 without
// restrictions, one reversal set received and ended through the reception's data module; the
// message dialog scripted, the main module set for the windows. Each test says what it cleans, what
// else its base holds and the set it receives.
#include <gtest/gtest.h>

#include <QApplication>

#include "framework/message_dialog.h"
#include "pilvo/shell/restrictions.h"
#include "pilvo/transfers/reversals/tests/support_reversals.h"

namespace reversals_test {

// Offscreen; never destroyed: the list template's statics outlive it.
QApplication& AppliHorsEcran();

class ExtourneRecue : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // The establishment's documents removed, before and after each test.
    virtual void Nettoyer() = 0;
    // The rows the test adds to the common base (its overrun activity, a supplier...).
    virtual void Completer() = 0;
    // The set received.
    virtual Jeu JeuRecu() = 0;

    Poste poste;
    qor::pilvo::TRestrictions restrictions;
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
};

}  // namespace reversals_test
