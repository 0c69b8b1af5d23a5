/*
 * Sends rows to the server as one JSON text parameter, unpacks them with JSON_TABLE and compares
 * the columns with the values put in. It covers two rows, one of extreme values and one of nulls
 * and defaults, and then a set with no rows.
 */
#include <gtest/gtest.h>

#include "db/testing/test_database.h"
#include "platform/db/json_rows.h"
#include "platform/db/statement.h"

using namespace qor;
using namespace qor::db;

namespace {

// The server reads back every value exactly as it was given: texts with quotes, backslashes, control
// and accented characters, amounts to the ten-thousandth, integers past a double's precision, dates,
// flags and nulls.
TEST(JsonRows, ServerReadsEveryValueBackExactly) {
    auto conn = qor::testing::TestDatabase::Instance().ConnectApp();
    JsonRows rows;
    // 9007199254740993 is 2^53 + 1; passing through a double would turn it into 9007199254740992.
    rows.Add({Value(9007199254740993LL), Currency::parseDecimal(QStringLiteral("-1234567.8901")).value(),
              QStringLiteral("a\"b\\c\n\td\x01é€"), QDate(2024, 2, 29), Value(true)});
    rows.Add({Value(), Currency(), QString(), Value(), Value(false)});
    EXPECT_EQ(rows.Count(), 2);
    auto q = OpenStatement(*conn, QStringLiteral(
        "SELECT I, M, T, HEX(T), D, F FROM JSON_TABLE(:rows, '$[*]' COLUMNS (I BIGINT PATH '$[0]', "
        "M DECIMAL(30,4) PATH '$[1]', T VARCHAR(100) PATH '$[2]', D DATE PATH '$[3]', F INT PATH '$[4]')) J"),
        {{QStringLiteral("rows"), rows.Text()}});
    ASSERT_EQ(q->RecordCount(), 2);
    q->First();
    EXPECT_EQ(q->Fields(0).AsLargeInt(), 9007199254740993LL);
    EXPECT_EQ(q->Fields(1).AsCurrency(), Currency::parseDecimal(QStringLiteral("-1234567.8901")).value());
    EXPECT_EQ(q->Fields(2).AsString(), QStringLiteral("a\"b\\c\n\td\x01é€"));
    // Field 3 is HEX(T), so the date is field 4 and the flag field 5.
    EXPECT_EQ(q->Fields(4).AsDate(), QDate(2024, 2, 29));
    EXPECT_EQ(q->Fields(5).AsInteger(), 1);
    q->Next();
    EXPECT_TRUE(q->Fields(0).IsNull());
    EXPECT_EQ(q->Fields(1).AsCurrency(), Currency());
    // A null QString equals an empty one, so this check does not tell a null text from an empty
    // one.
    EXPECT_EQ(q->Fields(2).AsString(), QString());
    EXPECT_TRUE(q->Fields(4).IsNull());
    EXPECT_EQ(q->Fields(5).AsInteger(), 0);
}

TEST(JsonRows, EmptySetIsAnEmptyArray) {
    auto conn = qor::testing::TestDatabase::Instance().ConnectApp();
    JsonRows rows;
    EXPECT_TRUE(rows.Empty());
    EXPECT_EQ(rows.Text(), QStringLiteral("[]"));
    // COUNT(*) returns a row even over an empty array, so the fallback of -1 keeps a missing
    // result from passing as the expected 0.
    EXPECT_EQ(ScalarInteger(*conn, QStringLiteral("SELECT COUNT(*) FROM JSON_TABLE(:rows, '$[*]' COLUMNS (I BIGINT PATH '$[0]')) J"),
                            {{QStringLiteral("rows"), rows.Text()}}, -1),
              0);
}

}  // namespace
