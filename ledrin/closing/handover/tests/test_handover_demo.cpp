// The demonstration base's handover: a change of accountant under way at the agency whose counted cash
// equals its cash balance, so that the cash minutes can be printed, inventory lines to justify, and a
// budget annex whose liaison the concordance statement shows in agreement.
#include <gtest/gtest.h>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "ledrin/testing/ledrin_test_base.h"
#include "ledrin/closing/handover/concordance.h"
#include "ledrin/closing/handover/handover_base.h"
#include "platform/db/statement.h"

using namespace qor::ledrin::handover;

TEST(Demonstration, TheAgencysHandoverIsUnderWayWithItsCashCounted) {
    qor::TdmMain dm;
    ledrin_test::OuvrirBaseDemo(dm);
    qor::SessionContext s = qor::SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 1);
    TdmPassationMod p(dm, s);
    const auto passation = p.SelectionnerInfoPassation(QStringLiteral("0750001A"));
    ASSERT_TRUE(passation);
    EXPECT_EQ(passation->motif, QLatin1Char('C'));
    EXPECT_GT(p.SoldeCaisse(true, QStringLiteral("0750001A")), qor::Currency());
    EXPECT_TRUE(p.ControlerPVCaisse(true));
    EXPECT_EQ(p.MontantTotalInventaire(QStringLiteral("0750001A")), qor::Currency::fromUnits(1380) + *qor::Currency::parse(QStringLiteral("0.20")));
    TdmConcordance concordance(dm, s);
    bool tous = false;
    const auto lignes = concordance.ChargerConcordance(&tous);
    ASSERT_EQ(lignes.size(), 2u);
    EXPECT_TRUE(tous);
    EXPECT_EQ(lignes[0].compteSupport, "1850");
    EXPECT_EQ(lignes[1].compteSupport, "1851");
    EXPECT_EQ(lignes[0].etabJum, "0750004S");
    EXPECT_EQ(lignes[0].compteEtJum, "185");
    // The annex's accounts are all recorded: the agency's menus are not held back.
    EXPECT_EQ(qor::db::ScalarInteger(dm.MyConnection(),
                                     QStringLiteral("SELECT COUNT(*) FROM ETABLISSEMENTS WHERE TYPE_STRUCTURE = 3 AND "
                                                    "(COMPTE_ETJUM_ID IS NULL OR COMPTE_LIAISON_ETJUM_ID IS NULL OR "
                                                    "COMPTE_SACD IS NULL)")),
              0);
    // The annex holds no cash of the agency's.
    EXPECT_TRUE(p.ControlerPVCaisse(false));
    qor::testing::ExpectBooksBalanced(dm.MyConnection());
}
