// The demonstration base as a user finds it: REGISSEUR is offered at LYCEE CONDORCET only M. LAMBERT's
// cash office and at COLLEGE BALZAC M. FABRE's; M. FABRE's waiting set, left in the demonstration's
// files, is received, and the books still agree.
#include <gtest/gtest.h>

#include "db/testing/books_balanced.h"
#include "framework/main_data_module.h"
#include "platform/db/statement.h"
#include "vavuv/receptions/authorisation_reception.h"
#include "vavuv/receptions/tests/support_demo.h"
#include "vavuv/shell/vavuv_program.h"

using namespace qor;
using namespace qor::vavuv;
using namespace qor::vavuv::receptions;

TEST(Demonstration, TheWaitingSetIsReceivedAndTheChoiceShowsTheUsersCashOffices) {
    regies_test::PosteDemo poste(QStringLiteral("vavuv_demo"));
    TdmMain& dm = poste.dm;
    SessionContext& ctx = poste.ctx;
    TdmRegies regies(dm, ctx);
    QStringList offertes;
    for (const RegieOfferte& r : regies.SelectVavuv(4)) offertes << r.Libelle();
    EXPECT_EQ(offertes, QStringList({QStringLiteral("0750001A - M. LAMBERT"), QStringLiteral("0750002B - M. FABRE")}));
    EXPECT_EQ(regies.selectTypeHabilVavuv(101).type, 2);
    EXPECT_EQ(regies.selectTypeHabilVavuv(102).type, 1);
    EXPECT_FALSE(regies.selectTypeHabilVavuv(103).recue);

    TVavuv fabre;
    ASSERT_TRUE(regies.Charger(103, fabre));
    ctx.etablissementId = fabre.ETABLISSEMENT_ID;
    TdmAssistReceptHR dmr(dm, ctx, fabre, QString());
    const QString dossier = qEnvironmentVariable("QOR_SOURCE_DIR") + QStringLiteral("/db/demo/files/habilreg");
    ASSERT_TRUE(dmr.ControlerPage0(dossier, {}));
    EXPECT_EQ(dmr.Executer(), GenreReception::Premiere);
    const TypeHabilitation t = regies.selectTypeHabilVavuv(103);
    EXPECT_TRUE(t.recue);
    EXPECT_EQ(t.type, 0);
    EXPECT_EQ(db::ScalarString(dm.MyConnection(), QStringLiteral("SELECT GROUP_CONCAT(CONCAT(CODE, ':', MOYEN_REGLEMENT_REFERENCE_ID) "
                                                                 "ORDER BY CODE) FROM MOYENS_REGLEMENTS_REGIES WHERE VAVUV_ID = 103")),
              QStringLiteral("CHQ:CCPENC,NUM:NUMER"));
    EXPECT_EQ(db::ScalarString(dm.MyConnection(), QStringLiteral("SELECT OBJET FROM REGIES WHERE VAVUV_ID = 103")),
              QStringLiteral("Cantine et voyages"));
    qor::testing::ExpectBooksBalanced(dm.MyConnection());
}
