/*
 * Checks the exact arithmetic of Currency through its raw count of ten-thousandths, so that 12.34
 * is 123400. The tests go from reading texts to writing them, then to sums, quotients and the ends
 * of the 64-bit range. They share no state, and several run tables whose rows name themselves on
 * failure. A text that is no number comes back as an empty optional, whereas a result out of range
 * throws.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>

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

// parse and parseDecimal read the same text side by side: 1e5 is 100000 units, raw 1000000000, to
// the first and no number to the second. A row with two nullopt values must be refused by both.
TEST(Currency, ReadsTheServersExponentFormOnlyWhenWellFormed) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> parsed;   // with the exponent form
        std::optional<std::int64_t> decimal;  // typed text: never an exponent
    } cases[] = {
        {"1e5", 1000000000, std::nullopt},
        {"1.5E-3", 15, std::nullopt},
        {"-2.5e+2", -2500000, std::nullopt},
        {"12.5", 125000, 125000},
        {"e", std::nullopt, std::nullopt},
        {"-e", std::nullopt, std::nullopt},
        {"e5", std::nullopt, std::nullopt},
        {".e5", std::nullopt, std::nullopt},
        {"1e", std::nullopt, std::nullopt},
        {"1e+", std::nullopt, std::nullopt},
        {"1e5x", std::nullopt, std::nullopt},
        {"1e5 5", std::nullopt, std::nullopt},
        {"1e5.5", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto p = Currency::parse(QString::fromLatin1(c.text));
        ASSERT_EQ(p.has_value(), c.parsed.has_value()) << c.text;
        if (p) {
            EXPECT_EQ(p->raw(), *c.parsed) << c.text;
        }
        const auto d = Currency::parseDecimal(QString::fromLatin1(c.text));
        ASSERT_EQ(d.has_value(), c.decimal.has_value()) << c.text;
        if (d) {
            EXPECT_EQ(d->raw(), *c.decimal) << c.text;
        }
    }
    // A well-formed text too large for 64 bits throws; nullopt is kept for texts that are not
    // numbers.
    EXPECT_THROW(Currency::parse(QStringLiteral("1e400")), qor::CurrencyOverflow);
}

TEST(Currency, FormatsAndRoundsHalfAwayFromZero) {
    // Raw 123450 is 12.345, exactly halfway, and goes to 12.35; the negative goes to -12.35 rather
    // than up to -12.34.
    EXPECT_EQ(Currency::fromRaw(123450).toString(2), "12.35");
    EXPECT_EQ(Currency::fromRaw(-123450).toString(2), "-12.35");
    EXPECT_EQ(Currency::fromRaw(123449).toString(2), "12.34");
    EXPECT_EQ(Currency::fromRaw(5).toString(4), "0.0005");
    // This raw value is past 2^53 and a double could not hold it exactly.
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
    // 2 / 3 is 6666.67 ten-thousandths, so the quotient rounds to 6667 instead of being cut.
    EXPECT_EQ(Currency::fromRaw(20000).dividedBy(3).raw(), 6667);
    EXPECT_EQ(Currency::fromUnits(2).multipliedBy(*Currency::parse(QStringLiteral("6.55957"))).raw(), 131192);  // the rate is held to four decimals: 6.5596
    EXPECT_THROW(Currency::fromRaw(INT64_MAX) + Currency::fromRaw(1), qor::CurrencyOverflow);
}

// The divisor is a plain integer, so the quotient is in ten-thousandths like the value. 5 / -2 is
// -2.5 and gives -3, while 4 / -3 is -1.33 and gives -1: the rounding looks at the size of the
// remainder, and the sign follows both operands.
TEST(Currency, DivisionNeverTraps) {
    struct Case {
        std::int64_t value, divisor, quotient;
    } cases[] = {
        {INT64_MAX, -1, -INT64_MAX},
        {INT64_MIN, 1, INT64_MIN},
        {INT64_MIN, 2, INT64_MIN / 2},
        {INT64_MAX, INT64_MAX, 1},
        {INT64_MIN, INT64_MIN, 1},
        {INT64_MIN, INT64_MAX, -1},
        {INT64_MAX - 1, INT64_MAX, 1},   // twice the remainder is past the 64-bit range
        {INT64_MAX / 2, INT64_MAX, 0},   // just under a half
        {-(INT64_MAX / 2) - 1, INT64_MAX, -1},  // a half, away from zero
        {5, -2, -3},
        {-5, -2, 3},
        {-5, 2, -3},
        {4, -3, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Currency::fromRaw(c.value).dividedBy(c.divisor).raw(), c.quotient)
            << c.value << " / " << c.divisor;
    // The quotient would be 2^63, one more than INT64_MAX.
    EXPECT_THROW(Currency::fromRaw(INT64_MIN).dividedBy(-1), qor::CurrencyOverflow);
    EXPECT_THROW(Currency::fromUnits(1).dividedBy(0), std::domain_error);
    EXPECT_THROW(Currency().dividedBy(0), std::domain_error);
}
