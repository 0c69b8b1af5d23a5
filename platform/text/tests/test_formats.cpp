#include <gtest/gtest.h>

#include "platform/text/codepage.h"
#include "platform/text/formats.h"

using qor::Currency;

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

TEST(Formats, DatesAndDayCounts) {
    EXPECT_EQ(qor::formatDate(QDate(2018, 3, 5), QStringLiteral("dd/mm/yyyy")), "05/03/2018");
    EXPECT_EQ(qor::parseDate(QStringLiteral("05/03/2018"), QStringLiteral("dd/mm/yyyy")), QDate(2018, 3, 5));
    EXPECT_DOUBLE_EQ(qor::toDayCount(QDateTime(QDate(2019, 1, 1), QTime(12, 0))), 43466.5);
    EXPECT_EQ(qor::fromDayCount(43466.5), QDateTime(QDate(2019, 1, 1), QTime(12, 0)));
}

TEST(CodePages, RoundTripsAccentsAndReplacesTheUnknown) {
    const QString text = QStringLiteral("Élève à l'école — 12 €");
    const QByteArray cp1252 = qor::encodeCodePage(text, "CP1252");
    EXPECT_EQ(cp1252.at(0), '\xC9');
    EXPECT_EQ(qor::decodeCodePage(cp1252, "CP1252"), text);
    EXPECT_FALSE(qor::fitsCodePage(QStringLiteral("日本"), "CP1252"));
    EXPECT_EQ(qor::encodeCodePage(QStringLiteral("a日b"), "CP850"), QByteArray("a?b"));
    EXPECT_EQ(qor::decodeCodePage(QByteArray("\x82"), "CP850"), QStringLiteral("é"));
}
