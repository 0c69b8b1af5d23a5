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
    // What a supplier has committed in an establishment is what its open commitment lines hold there:
    // the supplier list, its printouts and the history must agree.
    EXPECT_EQ(TdmModeleModule::GetSQLInteger(QStringLiteral(
                  "SELECT COUNT(*) FROM FOURNISSEUR_TRAVAILLE_AVEC T WHERE T.ENGAGE_EN_COURS <> COALESCE(("
                  "SELECT SUM(EI.MONTANT_DISPONIBLE) FROM ENGAGEMENTS E JOIN ENGAGEMENT_IMPUTE EI ON "
                  "EI.ENGAGEMENT_ID = E.ENGAGEMENT_ID WHERE E.FOURNISSEUR_ID = T.FOURNISSEUR_ID AND "
                  "E.ETABLISSEMENT_ID = T.ETABLISSEMENT_ID), 0)")),
              0);
    SetDmMain(nullptr);
}
