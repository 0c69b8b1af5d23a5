// The administrator's password change typed as the administrator types it, then the login with what
// was typed: a password is stored whole or refused with its message, never cut behind the mask.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "framework/password.h"
#include "torvane/shell/tests/support_administration.h"
#include "torvane/shell/ui/admin_dialogs.h"
#include "framework/ui/login_window.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::torvane;
using namespace qor::torvane::testing;

namespace {

void app() { qor::testing::EnsureApplication("test_password_change"); }

}  // namespace

TEST(PasswordChange, WhatIsTypedIsStoredWholeOrRefusedAndTheLoginTakesExactlyWhatWasStored) {
    app();
    struct Case {
        const char* typed;
        bool stored;
    };
    const std::vector<Case> cases{
        {"Secret2018", true},      // the longest a password may be
        {"Secret2018x", false},    // one more: refused, not cut to "Secret2018"
        {"Secret2018xy", false},
        {"  court  ", true},       // the spaces around are not counted
        {"a", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        setAdministrator("admin");
        ScriptedMessageDialog messages;
        ScopedMessageDialog scope(messages);
        Poste p;
        ASSERT_TRUE(p.admin->VerifAdministrateur("admin"));
        TfrmChangeMDP dialog(*p.admin);
        dialog.show();
        // Its title shows whole beside the window manager's buttons.
        EXPECT_GE(dialog.width(), LargeurTitreFenetre(dialog));
        QTest::keyClicks(dialog.EditAncien(), "admin");
        QTest::keyClicks(dialog.EditNouveau(), c.typed);
        QTest::keyClicks(dialog.EditConfirmation(), c.typed);
        EXPECT_EQ(dialog.EditNouveau()->text(), QString::fromUtf8(c.typed));  // nothing cut while typing
        ASSERT_TRUE(dialog.BoutonOK()->isEnabled());
        QTest::mouseClick(dialog.BoutonOK(), Qt::LeftButton);
        ASSERT_FALSE(messages.Messages().empty());
        if (c.stored) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(messages.Last().text, "Changement du mot de passe administrateur effectué avec succès.");
        } else {
            EXPECT_TRUE(dialog.isVisible());  // the dialog stays open for another try
            EXPECT_EQ(messages.Last().kind, mtWarning);
            EXPECT_EQ(messages.Last().text, "Le nouveau mot de passe ne doit pas dépasser 10 caractères.");
            EXPECT_TRUE(dialog.EditNouveau()->text().isEmpty());
            EXPECT_TRUE(dialog.EditConfirmation()->text().isEmpty());
        }
        // The next login, from another workstation, with exactly what was typed.
        Poste suivant;
        suivant.admin->Delai().SetAttente([](std::chrono::milliseconds) {});
        EXPECT_EQ(suivant.admin->VerifAdministrateur(c.typed), c.stored);
        EXPECT_EQ(suivant.admin->VerifAdministrateur("admin"), !c.stored);
        if (!c.stored) {
            EXPECT_FALSE(suivant.admin->VerifAdministrateur(QString::fromUtf8(c.typed).left(10)));
        }
    }
}
