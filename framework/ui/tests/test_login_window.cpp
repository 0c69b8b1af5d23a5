// The login dialog: OK enabled only while both boxes hold text; OK accepts a known user (keeping the
// name only when asked) and keeps the dialog open on a wrong password.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tests/rights_fixture.h"
#include "framework/ui/login_window.h"
#include "framework/user.h"

using namespace qor;
using qor::testing::RightsFixture;

namespace {

void ensureApplication() {
    static int argc = 1;
    static char name[] = "test_login_window";
    static char* argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);  // lives for the whole test program
}

}  // namespace

TEST(LoginWindow, OkIsEnabledExactlyWhileBothBoxesHoldText) {
    ensureApplication();
    TfrmConnexion dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Connexion à Comptabilité Générale"));
    EXPECT_EQ(dialog.edPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog.cbKeepUser->isChecked());
    EXPECT_EQ(dialog.HelpContext(), 3);
    EXPECT_FALSE(dialog.btOK->isEnabled());
    QTest::keyClicks(dialog.edUserName, QStringLiteral("DUPONT"));
    EXPECT_FALSE(dialog.btOK->isEnabled());
    QTest::keyClicks(dialog.edPassword, QStringLiteral("s"));
    EXPECT_TRUE(dialog.btOK->isEnabled());
    dialog.edUserName->clear();
    EXPECT_FALSE(dialog.btOK->isEnabled());
    QTest::keyClicks(dialog.edUserName, QStringLiteral(" "));
    EXPECT_TRUE(dialog.btOK->isEnabled());
    QTest::keyClick(dialog.edPassword, Qt::Key_Backspace);
    EXPECT_FALSE(dialog.btOK->isEnabled());
}

TEST(LoginWindow, OkAcceptsAKnownUserAndStaysOpenOtherwise) {
    ensureApplication();
    RightsFixture::Load();
    TdmMain dm;
    dm.OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
    SetDmMain(&dm);
    ScriptedMessageDialog box;
    ScopedMessageDialog installed(box);
    QStringList saved;

    TfrmConnexion dialog;
    dialog.SetSaveLastUser([&](const QString& n) { saved << n; });
    dialog.show();
    QTest::keyClicks(dialog.edUserName, QStringLiteral("dupont"));
    QTest::keyClicks(dialog.edPassword, QStringLiteral("mauvais"));
    QTest::mouseClick(dialog.btOK, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_EQ(UtilisateurCourant, nullptr);

    dialog.edPassword->clear();
    QTest::keyClicks(dialog.edPassword, QStringLiteral("secret1"));
    QTest::mouseClick(dialog.btOK, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_NE(UtilisateurCourant, nullptr);
    EXPECT_EQ(UtilisateurCourant->UtilisateurId(), RightsFixture::kDupont);
    EXPECT_EQ(saved, QStringList{QStringLiteral("dupont")});

    LibererUtilisateurCourant();
    SetDmMain(nullptr);
}

// The dialog is never so narrow that a title bar would cut "Connexion à Comptabilité Générale":
// after its layout shrinks it, it keeps the width of its bold title and the window manager's room.
TEST(LoginWindow, IsWideEnoughForItsWholeTitle) {
    ensureApplication();
    TfrmConnexion dialog;
    dialog.adjustSize();
    QFont gras = dialog.font();
    gras.setBold(true);
    const int titre = QFontMetrics(gras).horizontalAdvance(dialog.windowTitle());
    EXPECT_GE(dialog.width(), titre + TfrmConnexion::kMargeTitre);
    EXPECT_EQ(dialog.LargeurPourTitre(), titre + TfrmConnexion::kMargeTitre);
}
