// The current user's rights for an establishment: the access mode of each menu action, the
// always-available lines, the special flag, and the main-window actions the profile hides.
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>

#include "framework/globals.h"
#include "framework/login.h"
#include "framework/main_data_module.h"
#include "framework/tests/rights_fixture.h"
#include "framework/user.h"

using namespace qor;
using qor::testing::RightsFixture;

namespace {

class Rights : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { RightsFixture::Load(); }
    void SetUp() override { dm = qor::testing::ConnectMain(); }
    std::unique_ptr<TdmMain> dm;
};

const char* modeName(TFormMode m) {
    switch (m) {
        case fmNone:
            return "fmNone";
        case fmReadOnly:
            return "fmReadOnly";
        case fmModifyOnly:
            return "fmModifyOnly";
        case fmReadWrite:
            return "fmReadWrite";
    }
    return "?";
}

}  // namespace

TEST_F(Rights, AccessModeOfEachActionByProfile) {
    struct Case {
        int utilisateur;
        const char* etablissement;
        const char* action;
        TFormMode mode;
    };
    // Profile 1 (DUPONT at the agency): level 1, level 0, level 2, always-available line also granted
    // at level 1, a line not granted, a line whose TOUJOURS_ACCES is null, a module-1 line.
    // Profile 2 (DUPONT and MARTIN at 0750002B): level 0 and the always-available line read only.
    // MARTIN at the agency: no ACCEDE row, so the always-available lines only.
    for (const Case& c : {
             Case{RightsFixture::kDupont, "0750001A", "ActionBalance", fmReadWrite},
             Case{RightsFixture::kDupont, "0750001A", "actionbalance", fmReadWrite},
             Case{RightsFixture::kDupont, "0750001A", "ActionSaisieEcritures", fmReadOnly},
             Case{RightsFixture::kDupont, "0750001A", "ActionJournalGeneral", fmNone},
             Case{RightsFixture::kDupont, "0750001A", "ActionParamApplication", fmReadWrite},
             Case{RightsFixture::kDupont, "0750001A", "ActionPlanComptable", fmNone},
             Case{RightsFixture::kDupont, "0750001A", "ActionSansIndication", fmNone},
             Case{RightsFixture::kDupont, "0750001A", "ActionBudget", fmNone},
             Case{RightsFixture::kDupont, "0750002B", "ActionSaisieEcritures", fmReadOnly},
             Case{RightsFixture::kDupont, "0750002B", "ActionBalance", fmNone},
             Case{RightsFixture::kDupont, "0750002B", "ActionParamApplication", fmReadOnly},
             Case{RightsFixture::kMartin, "0750001A", "ActionParamApplication", fmReadOnly},
             Case{RightsFixture::kMartin, "0750001A", "ActionSaisieEcritures", fmNone},
         }) {
        TUser user(c.utilisateur, QStringLiteral("x"));
        user.ChargerDroits(QString::fromLatin1(c.etablissement));
        EXPECT_STREQ(modeName(user.GetNiveauAcces(QString::fromLatin1(c.action))), modeName(c.mode))
            << c.utilisateur << " " << c.etablissement << " " << c.action;
    }
}

TEST_F(Rights, ProfileSpecialFlagAndListedLines) {
    TUser dupont(RightsFixture::kDupont, QStringLiteral("dupont"));
    dupont.ChargerDroits(QStringLiteral("0750001A"));
    EXPECT_EQ(dupont.ProfilId(), 1);
    EXPECT_TRUE(dupont.Special());
    // The always-available line the profile grants comes once, at the granted level.
    int paramApplication = 0;
    for (const TUser::Droit& d : dupont.Droits())
        if (d.name == QLatin1String("ActionParamApplication")) ++paramApplication;
    EXPECT_EQ(paramApplication, 1);
    EXPECT_EQ(dupont.Droits().size(), 4u);

    dupont.ChargerDroits(QStringLiteral("0990001Z"));  // SPECIAL "o"
    EXPECT_EQ(dupont.ProfilId(), 4);
    EXPECT_TRUE(dupont.Special());

    TUser martin(RightsFixture::kMartin, QStringLiteral("martin"));
    martin.ChargerDroits(QStringLiteral("0750001A"));  // no ACCEDE row there
    EXPECT_EQ(martin.ProfilId(), -1);
    EXPECT_FALSE(martin.Special());
    ASSERT_EQ(martin.Droits().size(), 1u);
    EXPECT_EQ(martin.Droits()[0].name, QStringLiteral("ActionParamApplication"));
    EXPECT_EQ(martin.Droits()[0].niveau, 0);
}

TEST_F(Rights, NoRightsWhenTheyCannotBeRead) {
    TUser dupont(RightsFixture::kDupont, QStringLiteral("dupont"));
    dupont.ChargerDroits(QStringLiteral("0750001A"));
    ASSERT_EQ(dupont.GetNiveauAcces(QStringLiteral("ActionBalance")), fmReadWrite);
    dm->CloseConnection();
    dupont.ChargerDroits(QStringLiteral("0750001A"));
    EXPECT_EQ(dupont.ProfilId(), -1);
    EXPECT_FALSE(dupont.Special());
    EXPECT_TRUE(dupont.Droits().empty());
    EXPECT_EQ(dupont.GetNiveauAcces(QStringLiteral("ActionBalance")), fmNone);
}

TEST_F(Rights, MenuHidesTheActionsTheProfileDoesNotGrant) {
    static int argc = 1;
    static char name[] = "test_user";
    static char* argv[] = {name, nullptr};
    if (!qApp) new QGuiApplication(argc, argv);

    QObject form;
    const auto action = [&](const char* n) {
        auto* a = new QAction(&form);
        a->setObjectName(QString::fromLatin1(n));
        return a;
    };
    QAction* balance = action("ActionBalance");
    QAction* planComptable = action("actionplancomptable");  // names compared without regard to case
    QAction* paramApplication = action("ActionParamApplication");
    QAction* sansIndication = action("ActionSansIndication");
    QAction* quitter = action("ActionQuitter");

    auto user = std::make_unique<TUser>(RightsFixture::kDupont, QStringLiteral("dupont"));
    user->ChargerDroits(QStringLiteral("0750002B"));  // profile 2: ActionSaisieEcritures only
    InstallerUtilisateurCourant(std::move(user));
    ConstruireMenuProfil(form);
    LibererUtilisateurCourant();

    EXPECT_FALSE(balance->isVisible());
    EXPECT_FALSE(planComptable->isVisible());
    EXPECT_TRUE(paramApplication->isVisible());  // always available
    EXPECT_TRUE(sansIndication->isVisible());    // TOUJOURS_ACCES null: left visible, opens at fmNone
    EXPECT_TRUE(quitter->isVisible());           // not a menu line of the rights
}
