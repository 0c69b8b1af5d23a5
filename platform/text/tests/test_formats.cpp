/*
 * Exercises the number masks, the number and date readers, day counts and code pages on literal
 * texts. The number tests build their own NumberFormat, so that results do not hang on the
 * program-wide one or on the machine's locale. Amounts are compared as raw ten-thousandths, 5000
 * being 0.5, and refused texts show as an empty optional or an invalid date. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/text/codepage.h"
#include "platform/text/formats.h"

using qor::Currency;

// The mask decides the decimals kept: 1.2340 under 0.#### loses its optional last zero and gives
// 1.234, while 0.00 writes 1.5 as 1.50, and 0 rounds it to 2.
TEST(Formats, MasksOfTheSuite) {
    qor::NumberFormat fmt;
    fmt.thousandsSeparator = QLatin1Char(' ');
    struct Case {
        std::int64_t raw;
        const char* mask;
        const char* expected;
    } cases[] = {
        {12345678900, "0,.00", "1 234 567.89"},
        {-12345678900, "0,.00", "-1 234 567.89"},
        {10000, "0,.", "1"},
        {15000, "0.00", "1.50"},
        {15000, "0", "2"},
        {-40, "0.00", "0.00"},  // rounds to zero: no sign
        {12345000, "#,##0.00", "1 234.50"},
        {12340, "0.####", "1.234"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qor::formatMask(Currency::fromRaw(c.raw), QString::fromLatin1(c.mask), fmt), QString::fromUtf8(c.expected))
            << c.mask;
}

// Blanks vanish first, then the last of two kinds of mark is the decimal one: 1.234,56 and
// 1,234.56 both read 1234.56. In 0,5 the lone comma is the mark, since the separator set here is
// not a comma.
TEST(Formats, ReadsTypedAndPastedNumbers) {
    qor::NumberFormat fmt;
    fmt.thousandsSeparator = QChar(0x202F);
    struct Case {
        const char* text;
        std::int64_t raw;
    } cases[] = {
        {"1 234,56", 12345600}, {"1\u202f234.56", 12345600}, {"1.234,56", 12345600}, {"1,234.56", 12345600},
        {"-12", -120000},       {"0,5", 5000},
    };
    for (const auto& c : cases) {
        auto v = qor::readNumber(QString::fromUtf8(c.text), fmt);
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(v->raw(), c.raw) << c.text;
    }
    EXPECT_FALSE(qor::readNumber(QStringLiteral("abc"), fmt));
    EXPECT_FALSE(qor::readNumber(QString(), fmt));
}

// 1.2.3 has a repeated point, so the point must group thousands, and its one-digit groups refuse
// it. In 1,234.5,6 the last mark is a comma that occurs twice, so it cannot be the decimal one.
// The long row of nines overflows Currency, and readNumber turns that exception into nullopt.
TEST(Formats, ReadsANumberOnlyWhenTheWholeTextIsOne) {
    qor::NumberFormat fmt;
    fmt.thousandsSeparator = QChar(0x202F);
    struct Case {
        const char* text;
        std::optional<std::int64_t> raw;  // nullopt: not a number
    } cases[] = {
        {"+3", 30000},
        {" -0,25 ", -2500},
        {".5", 5000},
        {"5.", 50000},
        {"1,234,567", 12345670000},  // one kind repeated groups thousands
        {"1.234.567,5", 12345675000},
        {"e", std::nullopt},
        {"-e", std::nullopt},
        {"E5", std::nullopt},
        {"1e5", std::nullopt},
        {"1e5x", std::nullopt},
        {"1.5E-3", std::nullopt},
        {"12a", std::nullopt},
        {"1-2", std::nullopt},
        {"--1", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},      // repeated mark not in groups of three
        {"1.234,5.6", std::nullopt},  // two decimal marks
        {"12,34.5", std::nullopt},    // thousands not in groups of three
        {"1,234.5,6", std::nullopt},
        {"0x10", std::nullopt},
        {"99999999999999999999", std::nullopt},  // beyond an amount's range
    };
    for (const auto& c : cases) {
        const auto v = qor::readNumber(QString::fromUtf8(c.text), fmt);
        ASSERT_EQ(v.has_value(), c.raw.has_value()) << c.text;
        if (c.raw) {
            EXPECT_EQ(v->raw(), *c.raw) << c.text;
        }
    }
}

TEST(Formats, ARegionalCommaGroupsThousandsAndIsNeverTheMark) {
    qor::NumberFormat fmt;
    fmt.thousandsSeparator = QLatin1Char(',');
    EXPECT_EQ(qor::readNumber(QStringLiteral("1,234"), fmt)->raw(), 12340000);
    EXPECT_EQ(qor::readNumber(QStringLiteral("1,234.5"), fmt)->raw(), 12345000);
    EXPECT_FALSE(qor::readNumber(QStringLiteral("0,5"), fmt));
}

TEST(Formats, DatesAndDayCounts) {
    EXPECT_EQ(qor::formatDate(QDate(2018, 3, 5), QStringLiteral("dd/mm/yyyy")), "05/03/2018");
    EXPECT_EQ(qor::parseDate(QStringLiteral("05/03/2018"), QStringLiteral("dd/mm/yyyy")), QDate(2018, 3, 5));
    EXPECT_DOUBLE_EQ(qor::toDayCount(QDateTime(QDate(2019, 1, 1), QTime(12, 0))), 43466.5);
    EXPECT_EQ(qor::fromDayCount(43466.5), QDateTime(QDate(2019, 1, 1), QTime(12, 0)));
}

// dd and mm want exactly two digits and yyyy four, whereas d and m take one or two. The picture
// and the text must end together: the trailing x of 05/03/2018x refuses it.
TEST(Formats, ReadsDatesWithTheirPictures) {
    struct Case {
        const char* text;
        const char* picture;
        QDate expected;  // invalid: refused
    } cases[] = {
        {"29/02/00", "dd/mm/yy", QDate(2000, 2, 29)},  // the century first: 2000 is a leap year
        {"29/02/2000", "dd/mm/yyyy", QDate(2000, 2, 29)},
        {"29/02/1900", "dd/mm/yyyy", QDate()},
        {"29/02/01", "dd/mm/yy", QDate()},
        {"05/03/49", "dd/mm/yy", QDate(2049, 3, 5)},
        {"05/03/50", "dd/mm/yy", QDate(1950, 3, 5)},
        {"5/3/18", "d/m/yy", QDate(2018, 3, 5)},
        {" 2018-03-05 ", "yyyy-mm-dd", QDate(2018, 3, 5)},
        {"5/03/2018", "dd/mm/yyyy", QDate()},  // "dd" wants two digits
        {"05/03/18", "dd/mm/yyyy", QDate()},
        {"05/03/2018x", "dd/mm/yyyy", QDate()},
        {"05-03-2018", "dd/mm/yyyy", QDate()},
        {"31/04/2018", "dd/mm/yyyy", QDate()},
        {"", "dd/mm/yyyy", QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qor::parseDate(QString::fromLatin1(c.text), QString::fromLatin1(c.picture)), c.expected)
            << c.text << " " << c.picture;
}

TEST(Formats, ADayCountThatRoundsToMidnightIsTheNextDay) {
    const double justBefore = 43466.0 + (86400000.0 - 0.3) / 86400000.0;  // 0.3 ms before midnight
    // The fraction is 86399999.7 ms, which rounds to 86400000, a full day that no QTime can hold;
    // it is carried into 2 January.
    EXPECT_EQ(qor::fromDayCount(justBefore), QDateTime(QDate(2019, 1, 2), QTime(0, 0)));
    EXPECT_EQ(qor::fromDayCount(43466.9999999999), QDateTime(QDate(2019, 1, 2), QTime(0, 0)));
    // Negative counts floor to the day before: -0.5 is day -1 plus twelve hours.
    EXPECT_EQ(qor::fromDayCount(-0.5), QDateTime(QDate(1899, 12, 29), QTime(12, 0)));
    EXPECT_EQ(qor::fromDayCount(0), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // 2958466 is the first count refused at the upper end, one day past 31 December 9999.
    // Infinities and 1e300 must be stopped before the cast to a 64-bit day.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e300, 2958466.0})
        EXPECT_FALSE(qor::fromDayCount(bad).isValid()) << bad;
    EXPECT_EQ(qor::fromDayCount(2958465.5).date(), QDate(9999, 12, 31));
}

TEST(CodePages, RoundTripsAccentsAndReplacesTheUnknown) {
    // The dash and the euro sign are in CP1252 though not in Latin-1, so the round trip fails if
    // the two are confused.
    const QString text = QStringLiteral("Élève à l'école — 12 €");
    const QByteArray cp1252 = qor::encodeCodePage(text, "CP1252");
    EXPECT_EQ(cp1252.at(0), '\xC9');
    EXPECT_EQ(qor::decodeCodePage(cp1252, "CP1252"), text);
    EXPECT_FALSE(qor::fitsCodePage(QStringLiteral("日本"), "CP1252"));
    EXPECT_EQ(qor::encodeCodePage(QStringLiteral("a日b"), "CP850"), QByteArray("a?b"));
    EXPECT_EQ(qor::decodeCodePage(QByteArray("\x82"), "CP850"), QStringLiteral("é"));
}
