// The demonstration base's cash-office entries: M. LAMBERT's pending expenses, his other operations in
// their lists, the till count agreeing with the cash account, and the books check holding.
#include <gtest/gtest.h>

#include "db/testing/books_balanced.h"
#include "framework/main_data_module.h"
#include "vavuv/expenses/expenses.h"
#include "vavuv/expenses/situations.h"
#include "vavuv/shell/cash_offices.h"
#include "vavuv/receptions/tests/support_demo.h"
#include "vavuv/shell/vavuv_program.h"

using namespace qor;
using namespace qor::vavuv;
using namespace qor::vavuv::expenses;

// The cash-office module comes first because the two others take the office it loads; the books
// check comes last, over the base as the reads left it.
TEST(Demonstration, MLambertsPendingExpensesAndTillCountAreThereAndTheBooksHold) {
    regies_test::PosteDemo poste(QStringLiteral("vavuv_demo_depenses"));
    TdmMain& dm = poste.dm;
    SessionContext& ctx = poste.ctx;
    ctx.codeMetropole = QLatin1Char('M');
    TdmRegies regies(dm, ctx);
    TVavuv lambert;
    ASSERT_TRUE(regies.Charger(101, lambert));
    // The establishment is known only once the office is loaded, so the context is completed here,
    // before the modules that receive it are built.
    ctx.etablissementId = lambert.ETABLISSEMENT_ID;
    TdmdepenseRegisseur depenses(dm, ctx, lambert);
    const auto liste = depenses.ChargerDepenses(0, 0, Currency(), QString());
    // A fatal check, since both rows are indexed just below.
    ASSERT_EQ(liste.size(), 2u);
    EXPECT_EQ(liste[0].codeMoyen, QStringLiteral("NUM"));
    EXPECT_EQ(liste[1].codeMoyen, QStringLiteral("CB"));
    EXPECT_EQ(depenses.ChargerLignes(liste[1].DEPENSE_VAVUV_ID).size(), 2u);
    TdmSituationCaisse caisse(dm, ctx, lambert);
    EXPECT_EQ(caisse.GetSoldeCompteCaisse(), *Currency::parse(QStringLiteral("204.50")));
    // The till count is compared with the balance asserted above, so a stale count fails here.
    EXPECT_TRUE(caisse.NumeraireEgalSolde());
    qor::testing::ExpectBooksBalanced(dm.MyConnection());
}
