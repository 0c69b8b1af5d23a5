// The demonstration base's layout: the agency's closing layout lists its receivables alone in class
// 4, and the balance print keeps just them there.
#include <gtest/gtest.h>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "ledrin/testing/ledrin_test_base.h"
#include "ledrin/closing/balance_layouts/balance_layouts.h"
#include "ledrin/ledger/balances.h"

using namespace qor::ledrin::balance_layouts;

// Follows the layout from its stored modes through its selected accounts to the balance lines,
// which must agree with both.
TEST(Demonstration, TheAgencysLayoutListsItsReceivablesAlone) {
    qor::TdmMain dm;
    ledrin_test::OuvrirBaseDemo(dm);
    qor::SessionContext s = qor::SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 1);
    s.anneeExercice = 2018;
    s.dateTravail = QDate(2018, 6, 29);
    TdmBalancesPersos layouts(dm, s);
    const auto liste = layouts.Lister();
    ASSERT_EQ(liste.size(), 1u);
    EXPECT_EQ(liste[0].Code, "CLOTURE");
    // Class 1 prints its total alone, class 4 its chosen accounts, class 8 nothing, and the others
    // every account.
    EXPECT_EQ(liste[0].Modes, (ModesClasses{2, 1, 1, 4, 1, 1, 1, 3}));
    const auto choisis = layouts.ChargerComptes(liste[0].BalanceId, true);
    // Index 3 is class 4. The loop below would pass on an empty list without checking anything, so
    // the list must first hold accounts.
    ASSERT_FALSE(choisis[3].empty());
    for (const auto& c : choisis[3]) EXPECT_TRUE(c.Texte.startsWith(QStringLiteral("411"))) << c.Texte.toStdString();

    qor::ledrin::ledger::TdmBalances balances(dm, s);
    const auto lignes =
        balances.SelectionImpression(-1, liste[0].BalanceId, QLatin1Char('G'), QLatin1Char('G'), liste[0].Modes);
    // Needed for the same reason: without lines, the loop would prove nothing.
    ASSERT_FALSE(lignes.empty());
    for (const auto& l : lignes) {
        // Class 8 is in mode 3, so no line may belong to it.
        EXPECT_NE(l.classe, "8") << l.compte.toStdString();
        if (l.classe == QLatin1String("4")) {
            EXPECT_TRUE(l.compte.startsWith(QStringLiteral("411"))) << l.compte.toStdString();
        }
    }
    qor::testing::ExpectBooksBalanced(dm.MyConnection());
}
