// A query read a page at a time: the pages, end to end, give exactly the rows of the whole ordered
// result (ties, descending columns, NULL keys, rows others delete between two pages); a row not read
// yet is reached without reading past it; totals cover the rows not read.
#include <gtest/gtest.h>

#include "db/testing/test_database.h"
#include "platform/db/paged_query.h"

using namespace qor;
using namespace qor::db;

namespace {

// Gives each test its own connection and a freshly filled T_PAGES, so that the test which deletes
// rows cannot affect the others. Expected orders come from a plain Query over the same table.
class PagedQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn = qor::testing::TestDatabase::Instance().ConnectApp();
        // The table outlives a test, so the one left by the previous run is dropped first. The
        // admin connections change the structure; the rows are inserted through the connection the
        // tests use.
        qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("DROP TABLE IF EXISTS T_PAGES");
        qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("CREATE TABLE T_PAGES (ID INT PRIMARY KEY, GRP INT NOT NULL, NOM VARCHAR(20) NOT NULL, "
                      "NUL INT NULL, M DECIMAL(15,2), J DATE NOT NULL) ENGINE=InnoDB");
        // 47 rows: few groups (ties on GRP), names that repeat with another case, NULLs among NUL.
        conn->Execute("INSERT INTO T_PAGES SELECT seq, seq MOD 4, IF(seq MOD 2, 'b', 'B'), "
                      "IF(seq MOD 3 = 0, NULL, seq MOD 5), seq * 1.25, '2018-01-01' + INTERVAL (seq MOD 6) DAY "
                      "FROM seq_1_to_47");
    }

    // Reads the first column of the rows held in memory, so ID must come first in the SELECT.
    static std::vector<int> ids(Dataset& ds) {
        std::vector<int> out;
        for (int r = 0; r < ds.RecordCount(); ++r) out.push_back(ds.CellText(r, 0).toInt());
        return out;
    }

    // The same rows read in one go by an unpaged Query. The where text brings its own leading
    // space, and the value 3 for "g" must stay the one the paged query binds.
    std::vector<int> reference(const QString& where, const QString& orderBy) {
        Query q(conn.get(), "SELECT ID FROM T_PAGES" + where + " ORDER BY " + orderBy);
        if (q.FindParam("g")) q.ParamByName("g").SetAsInteger(3);
        q.Open();
        return ids(q);
    }

    std::unique_ptr<Connection> conn;
};

}  // namespace

TEST_F(PagedQueryTest, PagesEndToEndGiveTheWholeOrderedResult) {
    // Each case states its order twice, as keys for PagedQuery and as SQL for reference, and the
    // two must agree. ID ends every list so that ties have one fixed order. NUL is null in 15 of
    // the 47 rows; ascending, these come first and fill the first three pages of 5, while
    // descending they start at row 33, inside the seventh page.
    struct Case {
        const char* name;
        std::vector<OrderKey> order;
        const char* orderBy;
        const char* where;
    } cases[] = {
        {"one key", {{"ID"}}, "ID", ""},
        {"ties broken by the key", {{"GRP"}, {"ID"}}, "GRP, ID", ""},
        {"descending and ascending mixed", {{"GRP", true}, {"NOM"}, {"ID", true}}, "GRP DESC, NOM, ID DESC", ""},
        {"dates and amounts", {{"J"}, {"M", true}, {"ID"}}, "J, M DESC, ID", ""},
        {"NULL keys (read by position)", {{"NUL"}, {"ID"}}, "NUL, ID", ""},
        {"descending NULL keys, last", {{"NUL", true}, {"ID"}}, "NUL DESC, ID", ""},
        {"bound filter", {{"NOM"}, {"ID"}}, "NOM, ID", " WHERE GRP <> :g"},
    };
    for (const Case& c : cases) {
        PagedQuery q(conn.get());
        q.SetPageSize(5);
        q.SetSQL(QStringLiteral("SELECT ID, GRP, NOM, NUL, M, J FROM T_PAGES") + c.where, c.order);
        if (q.FindParam("g")) q.ParamByName("g").SetAsInteger(3);
        q.Open();
        EXPECT_EQ(q.RecordCount(), 5) << c.name;
        EXPECT_TRUE(q.CanFetchMore()) << c.name;
        int pages = 1;
        while (q.CanFetchMore()) {
            q.FetchMore();
            // 47 rows make 10 pages of 5, and the filter leaves 35 rows, or 7 pages; the limit of
            // 20 ends a loop that would never finish.
            ASSERT_LT(++pages, 20) << c.name;
        }
        EXPECT_EQ(ids(q), reference(c.where, c.orderBy)) << c.name;
        // Equal counts show that no row was fetched twice or fetched and thrown away.
        EXPECT_EQ(q.RowsFetched(), q.RecordCount()) << c.name;
    }
}

TEST_F(PagedQueryTest, RowsOthersDeleteBetweenPagesShiftNothing) {
    PagedQuery q(conn.get());
    q.SetPageSize(10);
    q.SetSQL("SELECT ID, NOM FROM T_PAGES", {{"ID"}});
    q.Open();
    auto other = qor::testing::TestDatabase::Instance().ConnectApp();
    // Only 1, 3 to 10 and 13 would then fill the first ten places, so a page found by skipping ten
    // rows would start at 14 and lose 13. Continuing after key 10 starts at 13, and row 2 stays in
    // memory as already read.
    other->Execute("DELETE FROM T_PAGES WHERE ID IN (2, 11, 12)");  // one already read, two not yet
    q.FetchMore();
    std::vector<int> expected;
    for (int i = 1; i <= 10; ++i) expected.push_back(i);
    for (int i = 13; i <= 22; ++i) expected.push_back(i);
    EXPECT_EQ(ids(q), expected);
}

TEST_F(PagedQueryTest, LocatingARowNotReadYetReadsUpToItAndNoFurther) {
    PagedQuery q(conn.get());
    q.SetPageSize(5);
    q.SetSQL("SELECT ID, GRP, NOM FROM T_PAGES", {{"GRP", true}, {"ID"}});
    q.Open();
    const std::int64_t before = q.RowsFetched();
    const std::vector<int> all = reference("", "GRP DESC, ID");
    // Group 3 comes first with 12 rows, and 30 is the eighth of group 2, so its zero-based place
    // is 19, well beyond the first page.
    const int place = static_cast<int>(std::find(all.begin(), all.end(), 30) - all.begin());
    ASSERT_GT(place, 10);

    ASSERT_TRUE(q.LocateRow("ID", 30));
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 30);
    EXPECT_EQ(q.RecordCount(), place + 1);
    // The first 5 rows are not read again: reaching place 19 holds 20 rows and fetches 15 more.
    EXPECT_EQ(q.RowsFetched(), before + place + 1 - 5);
    EXPECT_TRUE(q.CanFetchMore());

    // An identifier no row has: the current row stays.
    EXPECT_FALSE(q.LocateRow("ID", 999));
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 30);

    // The rows after it follow on as if read page by page.
    q.FetchAll();
    EXPECT_EQ(ids(q), all);
}

TEST_F(PagedQueryTest, ReadingThroughTheCurrentRowAfterAReopen) {
    PagedQuery q(conn.get());
    q.SetPageSize(5);
    q.SetSQL("SELECT ID, NOM FROM T_PAGES", {{"NOM"}, {"ID"}});
    q.Open();
    q.FetchMore();
    q.FetchMore();
    q.SetRecNo(13);
    const int id = q.FieldByName("ID").AsInteger();
    // The key and the identifier are copied before the second Open, which goes back to the first
    // page and no longer holds row 13.
    const std::vector<Value> key = q.CurrentKey();
    q.Open();
    EXPECT_EQ(q.RecordCount(), 5);
    q.FetchThrough(key);
    // Reading stops at the key's own row, 13, not at the end of its page, 15.
    EXPECT_EQ(q.RecordCount(), 13);
    EXPECT_TRUE(q.Locate("ID", id));
    // Already held: nothing more is read.
    const std::int64_t fetched = q.RowsFetched();
    q.FetchThrough(key);
    EXPECT_EQ(q.RowsFetched(), fetched);
}

TEST_F(PagedQueryTest, TotalsAndDisplayTextsCoverEveryRow) {
    PagedQuery q(conn.get());
    q.SetPageSize(4);
    q.SetSQL("SELECT ID, M FROM T_PAGES WHERE GRP = :g", {{"ID"}});
    q.ParamByName("g").SetAsInteger(1);
    // Set before Open, the handler must also apply to rows that arrive with later pages; the check
    // after Last looks at such a row.
    q.SetDisplayHandler("M", [](const Field& f) { return "<" + f.AsString() + ">"; });
    q.Open();
    Query sum(conn.get(), "SELECT SUM(M) FROM T_PAGES WHERE GRP = 1");
    sum.Open();
    // Group 1 has 12 rows whose amounts add up to 345, while the 4 rows in memory make only 35, so
    // the total cannot come from the loaded rows alone.
    EXPECT_EQ(q.Sum("M"), sum.Fields(0).AsCurrency());
    q.FetchMore();
    q.Last();
    EXPECT_EQ(q.FieldByName("M").DisplayText(), "<" + q.FieldByName("M").AsString() + ">");
    q.FetchAll();
    EXPECT_FALSE(q.CanFetchMore());
    // With every row loaded the total must stay the same, counting none of them twice.
    EXPECT_EQ(q.Sum("M"), sum.Fields(0).AsCurrency());
}

TEST_F(PagedQueryTest, AnOrderOutsideTheResultIsRefused) {
    PagedQuery q(conn.get());
    // An empty order and a key that is not a plain column name are refused by SetSQL itself,
    // before anything runs.
    EXPECT_THROW(q.SetSQL("SELECT ID FROM T_PAGES", {}), DatasetError);
    EXPECT_THROW(q.SetSQL("SELECT ID FROM T_PAGES", {{"ID; DROP TABLE T_PAGES"}}), DatasetError);
    // NOM is a well-formed name and a column of the table, but it is not in the SELECT list, so
    // the refusal comes only at Open, which must leave the query inactive.
    q.SetSQL("SELECT ID FROM T_PAGES", {{"NOM"}});
    EXPECT_ANY_THROW(q.Open());
    EXPECT_FALSE(q.Active());
}
