// "Paramètres Régies", page "Utilisateur", as the user sees it: the group "Modification du mot de
// passe" holds "Ancien", "Nouveau" and "Confirmation"; the last two and their labels wait for the old
// password, which, once recognised, is itself disabled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>

#include "framework/globals.h"
#include "framework/password.h"
#include "framework/user.h"
#include "vavuv/posting/tests/support_regies.h"
#include "vavuv/shell/ui/application_parameters_window.h"

using namespace regies_test;

namespace {

// Qt allows one application object per process, so both tests share this static one. argc and argv
// are static too, because QApplication keeps referring to them for its whole life.
QApplication& app() {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    static QApplication a(argc, argv);
    return a;
}

}  // namespace

// Follows the group from its locked state to the unlocked one, with a user created for the test
// whose password is "ancien".
TEST(ParametresRegies, ThePasswordChangeIsAGroupOpenedByTheOldPassword) {
    app();
    setCurrentProgram(vavuv::Program());
    // Clears a row left by an interrupted run, which would otherwise stand beside or block the
    // insertion of the same id.
    Sql("DELETE FROM UTILISATEURS WHERE UTILISATEUR_ID = 9942");
    Sql(QStringLiteral("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM, MOT_DE_PASSE) VALUES (9942, 'ZZ CAISSIER', '%1')")
            .arg(HashPassword(QStringLiteral("ancien"))));
    Poste poste;
    qor::SetDmMain(poste.dm.get());
    qor::AnneeExercice = 2018;
    qor::DateTravail = QDate(2018, 6, 15);
    qor::InstallerUtilisateurCourant(std::make_unique<qor::TUser>(9942, QStringLiteral("ZZ CAISSIER")));
    {
        qor::vavuv::TfrmParamVavuv d(*poste.dm, nullptr);
        ASSERT_NE(d.gbMotDePasse, nullptr);
        EXPECT_EQ(d.gbMotDePasse->title(), QStringLiteral("Modification du mot de passe"));
        for (QWidget* w : {static_cast<QWidget*>(d.CedOldMotPasse), static_cast<QWidget*>(d.CedNewMotPasse),
                           static_cast<QWidget*>(d.CedConfMotPasse)})
            EXPECT_TRUE(d.gbMotDePasse->isAncestorOf(w));
        EXPECT_EQ(d.lbOldMotPasse->text(), QStringLiteral("Ancien"));
        EXPECT_EQ(d.lbNewMotPasse->text(), QStringLiteral("Nouveau"));
        EXPECT_EQ(d.lbConfMotPasse->text(), QStringLiteral("Confirmation"));
        EXPECT_FALSE(d.lbNewMotPasse->isEnabled());
        EXPECT_FALSE(d.CedConfMotPasse->isEnabled());
        // Typed in capitals against the hash of "ancien": the old password is recognised whatever
        // its case. setText() does not count as user editing, so the check is called directly.
        d.CedOldMotPasse->setText(QStringLiteral("ANCIEN"));
        d.ControlerAncien();
        EXPECT_TRUE(d.lbNewMotPasse->isEnabled());
        EXPECT_TRUE(d.CedNewMotPasse->isEnabled());
        EXPECT_TRUE(d.lbConfMotPasse->isEnabled());
        EXPECT_TRUE(d.CedConfMotPasse->isEnabled());
        EXPECT_FALSE(d.lbOldMotPasse->isEnabled());
        EXPECT_FALSE(d.CedOldMotPasse->isEnabled());
    }
    // The inner block has already destroyed the dialog, so nothing still uses the user or the data
    // module released here. The global pointer is cleared before `poste` goes out of scope and
    // takes the module with it.
    qor::LibererUtilisateurCourant();
    qor::SetDmMain(nullptr);
    Sql("DELETE FROM UTILISATEURS WHERE UTILISATEUR_ID = 9942");
}

// No user is installed here: the help context is checked from the page index alone.
TEST(ParametresRegies, TheHelpFollowsThePageShown) {
    app();
    setCurrentProgram(vavuv::Program());
    Poste poste;
    qor::SetDmMain(poste.dm.get());
    qor::AnneeExercice = 2018;
    qor::DateTravail = QDate(2018, 6, 15);
    {
        qor::vavuv::TfrmParamVavuv d(*poste.dm, nullptr);
        // The three pages must give 911, 912 and 913 in tab order, so moving or inserting a page
        // shifts the help of those after it.
        for (int page : {0, 1, 2}) {
            d.pcParamAppli->setCurrentIndex(page);
            EXPECT_EQ(d.HelpContext(), 911 + page);
        }
    }
    qor::SetDmMain(nullptr);
}
