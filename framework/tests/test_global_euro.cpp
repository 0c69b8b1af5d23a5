#include <gtest/gtest.h>

#include <cstdlib>

#include "db/testing/test_database.h"
#include "framework/global_euro.h"
#include "framework/message_dialog.h"
#include "platform/db/query.h"
#include "platform/text/formats.h"

using namespace qor;

namespace {

Currency C(const char* text) {
    return *Currency::parse(text, std::strlen(text));
}

}  // namespace

TEST(GlobalEuro, Arrondir) {
    struct Case {
        int n;
        const char* amount;
        const char* expected;
    };
    const Case cases[] = {
        {2, "1.235", "1.24"},
        {2, "1.2349", "1.23"},
        {2, "-1.236", "-1.23"},
        {2, "-1.234", "-1.23"},
        {0, "2.5", "3"},
        {0, "2.4999", "2"},
        {0, "-2.9", "-2"},
        {3, "1.2345", "1.235"},
        {4, "1.2345", "1.2345"},
        {9, "-7.0001", "-7.0001"},
        {2, "0", "0"},
        {1, "99.95", "100"},
        {2, "123456789.005", "123456789.01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TGlobalEuro::Arrondir(c.n, C(c.amount)), C(c.expected)) << c.n << " " << c.amount;
}

TEST(GlobalEuro, Convertir) {
    TGlobalEuro euro;
    // Empty settings, zero rate: the letters are equal, the result is zero.
    EXPECT_EQ(euro.Convertir(QString(), QString(), C("100")), Currency());

    euro.Settings().lettreEuro = QStringLiteral("E");
    euro.Settings().taux = C("655.957");  // francs for 100 euros
    struct Case {
        const char* source;
        int nationalDecimals;
        const char* amount;
        const char* expected;
    };
    const Case cases[] = {
        {"F", 2, "100", "15.24"},  // 100 / 655.957 x 10 000 = 1524.49 -> 1524 -> 15.24
        {"F", 2, "655.957", "100"}, {"F", 2, "0.0001", "0"},
        {"E", 2, "15.24", "99.97"},  // 15.24 x 655.957 = 9996.78 -> 9997 -> 99.97
        {"E", 0, "15.24", "100"},    // 15.24 x 655.957 / 100 = 99.9678 -> 100
        {"E", 2, "-10", "-65.59"},   // -6559.57: a negative amount is cut toward zero
    };
    for (const auto& c : cases) {
        euro.Settings().decimalesNationales = c.nationalDecimals;
        EXPECT_EQ(euro.Convertir(QLatin1String(c.source), QString(), C(c.amount)), C(c.expected))
            << c.source << " " << c.amount;
    }
    euro.Settings().taux = Currency();
    EXPECT_THROW(euro.Convertir(QStringLiteral("F"), QString(), C("1")), std::domain_error);
}

TEST(GlobalEuro, FormatMontantUsesTheSecondCurrencyDecimals) {
    TGlobalEuro euro;
    const QString group = QString(programNumberFormat().thousandsSeparator);
    EXPECT_EQ(euro.FormatMontant(C("1234.56")), QStringLiteral("1") + group + QStringLiteral("235"));
    euro.Settings().decimalesSecondes = 2;
    EXPECT_EQ(euro.FormatMontant(C("1234.5")), QStringLiteral("1") + group + QStringLiteral("234.50"));
}

TEST(GlobalEuro, ControleEcart) {
    TGlobalEuro euro;
    ScriptedMessageDialog dialog;
    ScopedMessageDialog installed(dialog);
    Currency diff = C("99");

    // Equal letters: true exactly when A >= B.
    EXPECT_TRUE(euro.ControleEcart(QStringLiteral("E"), QStringLiteral("E"), diff, C("10"), C("10")));
    EXPECT_EQ(diff, Currency());
    EXPECT_TRUE(euro.ControleEcart(QStringLiteral("E"), QStringLiteral("E"), diff, C("10"), C("9")));
    EXPECT_FALSE(euro.ControleEcart(QStringLiteral("E"), QStringLiteral("E"), diff, C("10"), C("10.01")));

    // Zero tolerance, different letters.
    EXPECT_TRUE(euro.ControleEcart(QStringLiteral("F"), QStringLiteral("E"), diff, C("10"), C("9")));
    EXPECT_EQ(diff, Currency());
    EXPECT_TRUE(euro.ControleEcart(QStringLiteral("F"), QStringLiteral("E"), diff, C("10"), C("10")));
    EXPECT_FALSE(euro.ControleEcart(QStringLiteral("F"), QStringLiteral("E"), diff, C("10"), C("10.0001")));

    // Tolerance 0.10 around A = 10; the settlement letter is the target "E".
    euro.Settings().ecartLiberatoire = C("0.10");
    euro.Settings().lettreSolde = QStringLiteral("E");
    struct Case {
        const char* b;
        int answer;  // queued answer to the question, 0: no question expected
        bool result;
        const char* difference;
    };
    const Case cases[] = {
        {"9.79", 0, true, "0"},         {"9.85", mrYes, true, "-0.15"}, {"9.85", mrNo, true, "0"},
        {"9.95", 0, true, "-0.05"},     {"10", 0, true, "0"},           {"10.10", 0, true, "0.10"},
        {"10.15", mrYes, true, "0.15"}, {"10.15", mrNo, false, "0"},    {"10.21", 0, false, "0"},
    };
    for (const auto& c : cases) {
        dialog.Clear();
        if (c.answer) dialog.QueueAnswer(c.answer);
        EXPECT_EQ(euro.ControleEcart(QStringLiteral("F"), QStringLiteral("E"), diff, C("10"), C(c.b)),
                  c.result)
            << c.b;
        EXPECT_EQ(diff, C(c.difference)) << c.b;
        EXPECT_EQ(dialog.Messages().size(), c.answer ? 1u : 0u) << c.b;
        if (c.answer) {
            EXPECT_EQ(dialog.Last().text, QStringLiteral("Voulez_vous solder l'opération d'origine\u00A0?"));
            EXPECT_EQ(dialog.Last().kind, mtConfirmation);
        }
    }
    // Another target letter is never offered to settle.
    dialog.Clear();
    EXPECT_FALSE(euro.ControleEcart(QStringLiteral("E"), QStringLiteral("F"), diff, C("10"), C("10.15")));
    EXPECT_TRUE(euro.ControleEcart(QStringLiteral("E"), QStringLiteral("F"), diff, C("10"), C("9.85")));
    EXPECT_EQ(diff, Currency());
    EXPECT_TRUE(dialog.Messages().empty());
}

TEST(GlobalEuro, ChargerOpensTheSettingsAndLeavesTheModeOff) {
    if (std::getenv("QOR_TEST_DB_SOCKET") == nullptr)
        GTEST_SKIP() << "no test server (run through scripts/test)";
    auto connection = qor::testing::TestDatabase::Instance().ConnectApp();
    TGlobalEuro euro;
    euro.SetConnection(connection.get());
    EXPECT_TRUE(euro.Charger());
    EXPECT_FALSE(euro.Active());
    EXPECT_TRUE(euro.Settings().lettreEuro.isEmpty());
    EXPECT_EQ(euro.Settings().taux, Currency());
}

TEST(GlobalEuro, ChargerReportsAMissingTable) {
    if (std::getenv("QOR_TEST_DB_SOCKET") == nullptr)
        GTEST_SKIP() << "no test server (run through scripts/test)";
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    const QString base = qor::testing::TestDatabase::Instance().CreateExtraDatabase(QStringLiteral("euro"));
    admin->Execute(QStringLiteral("DROP TABLE `%1`.CONSTANTES").arg(base));
    auto params = qor::testing::TestDatabase::Instance().AdminParams();
    params.database = base;
    db::Connection connection;
    connection.Open(params);
    TGlobalEuro euro;
    euro.SetConnection(&connection);
    EXPECT_THROW(euro.Charger(), db::DbError);
}
