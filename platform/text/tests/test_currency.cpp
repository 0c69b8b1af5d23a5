#include <gtest/gtest.h>

#include "platform/text/currency.h"

using qor::Currency;

TEST(Currency, ParsesExactDecimalTexts) {
    struct Case {
        const char* text;
        std::int64_t raw;
    } cases[] = {
        {"0", 0},
        {"12.34", 123400},
        {"-12.34", -123400},
        {"12,5", 125000},
        {"0.00005", 1},   // fifth decimal rounds half away from zero
        {"-0.00005", -1},
        {"0.00004", 0},
        {"9999999999999.99", 99999999999999900},  // DECIMAL(15,2) extreme
        {"-9999999999999.99", -99999999999999900},
        {" 7 ", 70000},
    };
    for (const auto& c : cases) {
        auto v = Currency::parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(v->raw(), c.raw) << c.text;
    }
    for (const char* bad : {"", "abc", "1.2.3", "12a", "-", "."}) EXPECT_FALSE(Currency::parse(QString::fromLatin1(bad))) << bad;
}

TEST(Currency, FormatsAndRoundsHalfAwayFromZero) {
    EXPECT_EQ(Currency::fromRaw(123450).toString(2), "12.35");
    EXPECT_EQ(Currency::fromRaw(-123450).toString(2), "-12.35");
    EXPECT_EQ(Currency::fromRaw(123449).toString(2), "12.34");
    EXPECT_EQ(Currency::fromRaw(5).toString(4), "0.0005");
    EXPECT_EQ(Currency::fromRaw(99999999999999900).toString(2), "9999999999999.99");
    EXPECT_EQ(Currency::fromRaw(125000).rounded(0).raw(), 130000);
    EXPECT_EQ(Currency::fromRaw(-125000).truncated(0).raw(), -120000);
}

TEST(Currency, ArithmeticIsExactAndOverflowIsAnError) {
    Currency sum;
    for (int i = 0; i < 10; ++i) sum += *Currency::parse(QStringLiteral("0.10"));
    EXPECT_EQ(sum, Currency::fromUnits(1));
    EXPECT_EQ(Currency::fromUnits(10).dividedBy(3).raw(), 33333);
    EXPECT_EQ(Currency::fromUnits(-10).dividedBy(3).raw(), -33333);
    EXPECT_EQ(Currency::fromRaw(20000).dividedBy(3).raw(), 6667);
    EXPECT_EQ(Currency::fromUnits(2).multipliedBy(*Currency::parse(QStringLiteral("6.55957"))).raw(), 131192);  // the rate is held to four decimals: 6.5596
    EXPECT_THROW(Currency::fromRaw(INT64_MAX) + Currency::fromRaw(1), qor::CurrencyOverflow);
}
