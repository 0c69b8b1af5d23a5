// The demonstration year base that scripts/run creates: it builds, and its demo logins work.
#include <gtest/gtest.h>

#include "db/testing/test_database.h"
#include "framework/login.h"
#include "framework/main_data_module.h"

using namespace qor;

TEST(DemoBase, BuildsWithItsDataAndItsLoginsWork) {
    auto& tdb = qor::testing::TestDatabase::Instance();
    const QString name = tdb.CreateExtraDatabase(QStringLiteral("demo"), schema::CreateOptions{true});
    auto params = tdb.AppParams();
    params.database = name;
    TdmMain dm;
    SetDmMain(&dm);
    dm.OpenConnection(params);
    EXPECT_EQ(TdmModeleModule::GetSQLInteger(QStringLiteral("SELECT ANNEE_EXERCICE FROM CONSTANTES")), 2018);
    EXPECT_GT(TdmModeleModule::GetSQLInteger(QStringLiteral("SELECT COUNT(*) FROM ECRITURES")), 0);
    EXPECT_GT(TdmModeleModule::GetSQLInteger(QStringLiteral("SELECT COUNT(*) FROM COMPTES_CG")), 0);
    EXPECT_TRUE(VerifUtilisateur(QStringLiteral("ADMIN"), QStringLiteral("admin")));
    EXPECT_TRUE(VerifUtilisateur(QStringLiteral("intendant"), QStringLiteral(" INTENDANT ")));
    EXPECT_FALSE(VerifUtilisateur(QStringLiteral("ADMIN"), QStringLiteral("intendant")));
    SetDmMain(nullptr);
}
