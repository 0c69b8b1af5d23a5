/*
 * Exercises SQL parameter parsing, value binding, result reading, stored procedures, transactions
 * and error numbers, mostly against a live MySQL-compatible server. The usual path is a text with
 * ":name" placeholders that is split into positional "?" marks, given its values by name or
 * position, run with ExecSQL or Open, and read back through fields. Fixture tests share three
 * tables that are rebuilt before each test, so the row counts and keys they expect start from
 * empty tables. Server failures are compared by their numbers, while misuse on the client side,
 * such as an unknown name or a missing row, is expected as DatasetError.
 */
#include <gtest/gtest.h>

#include "db/testing/test_database.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

using namespace qor;
using namespace qor::db;

namespace {

class QueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests run their statements on this application connection; tables are created and
        // dropped through the separate admin one.
        conn = qor::testing::TestDatabase::Instance().ConnectApp();
        // T_ENFANT is named before T_PARENT because its foreign key refers to T_PARENT, and a
        // table that is still referenced cannot be dropped.
        qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("DROP TABLE IF EXISTS T_ENFANT, T_PARENT, T_MONTANT");
        qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("CREATE TABLE T_PARENT (ID INT PRIMARY KEY, NOM VARCHAR(40)) ENGINE=InnoDB");
        qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("CREATE TABLE T_ENFANT (ID INT PRIMARY KEY, PARENT_ID INT NOT NULL, "
                      "FOREIGN KEY (PARENT_ID) REFERENCES T_PARENT (ID)) ENGINE=InnoDB");
        qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("CREATE TABLE T_MONTANT (ID INT PRIMARY KEY, M DECIMAL(15,2), D DATE, DT DATETIME, "
                      "T VARCHAR(100)) ENGINE=InnoDB");
    }
    // GoogleTest builds a new fixture object for each test, so this connection is released when
    // its test ends.
    std::unique_ptr<Connection> conn;
};

// Gives the server's number for a DbError and 0 when f throws nothing, so a statement that wrongly
// succeeds fails the comparison with its expected code. An exception of an unrelated type is not
// caught here and fails the test by itself.
unsigned errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DbError& e) {
        return e.code();
    }
    return 0;
}

}  // namespace

// A colon starts a parameter only outside quotes and comments, and not in ":=" or "::". A doubled
// quote or a backslash before a quote keeps the string open, so the ":no" after it stays text,
// while a "--" comment ends at the newline and the ":p" behind it counts again.
TEST(ParseParams, LeavesQuotesCommentsAndAssignmentsAlone) {
    struct Case {
        const char* sql;
        const char* text;
        // One entry per "?", in text order and in the text's own spelling. A repeated name is
        // listed again: ":p, :p" gives {"p", "p"}. Merging repeats into one parameter is left to
        // Query.
        std::vector<QString> names;
    } cases[] = {
        {"SELECT * FROM T WHERE A = :a AND B = :B1", "SELECT * FROM T WHERE A = ? AND B = ?", {"a", "B1"}},
        {"SELECT ':x', \":y\", `:z` FROM T WHERE A=:a", "SELECT ':x', \":y\", `:z` FROM T WHERE A=?", {"a"}},
        {"SELECT 'it''s :no' , :yes", "SELECT 'it''s :no' , ?", {"yes"}},
        {"SELECT 'a\\':no', :yes", "SELECT 'a\\':no', ?", {"yes"}},
        {"SET @v := 1; SELECT CAST(x AS CHAR)::text -- :c\n, :p", "SET @v := 1; SELECT CAST(x AS CHAR)::text -- :c\n, ?", {"p"}},
        {"SELECT /* :c */ :p, :p", "SELECT /* :c */ ?, ?", {"p", "p"}},
        {"SELECT '10:30:00'", "SELECT '10:30:00'", {}},
    };
    for (const auto& c : cases) {
        const ParsedSql p = ParseParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.text, c.text) << c.sql;
        EXPECT_EQ(p.names, c.names) << c.sql;
    }
}

TEST_F(QueryTest, ParametersReachTheServerUnchanged) {
    // Each value would be damaged by a different mistake: quotes and backslashes by escaping, "%"
    // and "_" by pattern matching, the Greek, Japanese and emoji text by a narrower character set,
    // and the last one by being spliced into the SQL.
    const QString values[] = {QStringLiteral("l'élève \"O'Brien\""), QStringLiteral("C:\\dossier\\n"),
                              QStringLiteral("100% _x_"), QStringLiteral("Ελληνικά 日本語 🙂"),
                              QStringLiteral("'; DROP TABLE T_PARENT; --")};
    int id = 1;
    for (const QString& v : values) {
        Query ins(conn.get(), "INSERT INTO T_PARENT (ID, NOM) VALUES (:id, :nom)");
        ins.ParamByName("id").SetAsInteger(id);
        ins.ParamByName("nom").SetAsString(v);
        EXPECT_EQ(ins.ExecSQL(), 1);
        // ":echo" returns the value without passing through the column, so the test tells a fault
        // in transport from one in storage. The two parameters are then set in the reverse of
        // their text order, which works only if names decide the place.
        Query sel(conn.get(), "SELECT NOM, :echo AS ECHO FROM T_PARENT WHERE NOM = :nom");
        sel.ParamByName("nom").SetAsString(v);
        sel.ParamByName("echo").SetAsString(v);
        sel.Open();
        ASSERT_EQ(sel.RecordCount(), 1) << v.toStdString();
        EXPECT_EQ(sel.FieldByName("NOM").AsString(), v);
        EXPECT_EQ(sel.FieldByName("echo").AsString(), v);
        ++id;
    }
    // "%" and "_" are not wildcards for "=": exactly one row still.
    EXPECT_EQ(conn->Connected(), true);
    Query count(conn.get(), "SELECT COUNT(*) FROM T_PARENT");
    count.Open();
    // Five values gave five rows; the count also shows that T_PARENT survived the value containing
    // a DROP TABLE.
    EXPECT_EQ(count.Fields(0).AsInteger(), 5);
}

TEST(QueryParams, NamesAreFoundWithoutCaseAndARepeatedNameIsOneParameter) {
    // Parameters come from the text alone, so a null connection is enough here. Five placeholders
    // make three parameters, numbered by first appearance: Nom is 0, id is 1 and nom_2 is 2.
    Query q(nullptr, "SELECT :Nom, :id, :NOM, :nom_2, :Id");
    ASSERT_EQ(q.ParamCount(), 3);
    EXPECT_EQ(q.Params(0).Name(), QStringLiteral("Nom"));  // the first spelling
    // Comparing addresses proves that both spellings reach the same parameter object, not merely
    // an equal one.
    EXPECT_EQ(q.FindParam("nom"), &q.Params(0));
    EXPECT_EQ(q.FindParam("NoM"), &q.Params(0));
    EXPECT_EQ(q.FindParam("ID"), &q.Params(1));
    EXPECT_EQ(q.FindParam("NOM_2"), &q.Params(2));
    // Unicode folding, as the comparison of names does: the KELVIN SIGN is a "k".
    Query k(nullptr, QStringLiteral("SELECT :k") + QChar(0x212A) + QStringLiteral("elvin, :") + QChar(0xC9) + QLatin1Char('T') + QChar(0xC9));
    ASSERT_EQ(k.ParamCount(), 2);
    EXPECT_EQ(k.FindParam("KKELVIN"), &k.Params(0));
    EXPECT_EQ(k.FindParam(QString::fromUtf8("été")), &k.Params(1));
    // Near misses of real names: one character short of or beyond "nom_2", the first letter of
    // "id", and the empty name. FindParam answers null for them, whereas ParamByName throws.
    for (const char* absent : {"no", "nom_", "nom_22", "", "i"}) EXPECT_EQ(q.FindParam(absent), nullptr) << absent;
    EXPECT_THROW(q.ParamByName("absent"), DatasetError);
    // A new text keeps the values of the names it still has, whatever their case.
    q.ParamByName("nom").SetAsString("a");
    q.ParamByName("nom_2").SetAsInteger(7);
    // Values follow names, not positions: nom_2 moves from index 2 to 0 and keeps 7, nom moves
    // from 0 to 2 and keeps "a", the new name starts null, and id disappears with the old text.
    q.SetSQL("SELECT :NOM_2, :autre, :nOm");
    ASSERT_EQ(q.ParamCount(), 3);
    EXPECT_EQ(q.ParamByName("nom_2").GetValue().storage(), Value(7LL).storage());
    EXPECT_TRUE(q.ParamByName("autre").IsNull());
    EXPECT_EQ(q.ParamByName("NOM").GetValue().storage(), Value(QStringLiteral("a")).storage());
    EXPECT_EQ(q.FindParam("id"), nullptr);
}

TEST_F(QueryTest, AMultiRowInsertBindsThousandsOfNamedValuesEachInItsPlace) {
    // 5 000 rows of three values, each bound by name in another case than the text's: each row's own
    // two names, and ":lot", one parameter that every row uses.
    constexpr int kLignes = 5000;
    QStringList tuples;
    NamedValues valeurs;
    for (int i = 0; i < kLignes; ++i) {
        // With ":lot" bound to "L1", CHAR_LENGTH gives 2, which is the M = 2 tested below. Each
        // row has three placeholders, so the text holds 15 000 of them for 10 001 distinct
        // parameters.
        tuples << QStringLiteral("(:id%1, :Nom%1, CHAR_LENGTH(:lot))").arg(i);
        valeurs.push_back({QStringLiteral("ID%1").arg(i), Value(static_cast<long long>(i + 1))});
        // The number in the text runs against the ID: row i has ID i + 1 and "élève" 5000 - i,
        // that is 5001 - ID. The count below recomputes it (ID 1 goes with 5000), so values
        // shifted by a row or swapped between rows would not match.
        valeurs.push_back({QStringLiteral("nom%1").arg(i), Value(QStringLiteral("élève %1").arg(kLignes - i))});
    }
    valeurs.push_back({QStringLiteral("LOT"), Value(QStringLiteral("L1"))});
    const QString sql = QStringLiteral("INSERT INTO T_MONTANT (ID, T, M) VALUES ") + tuples.join(", ");
    auto q = NewStatement(*conn, sql, valeurs);
    EXPECT_EQ(q->ParamCount(), 2 * kLignes + 1);
    EXPECT_EQ(q->ExecSQL(), kLignes);
    EXPECT_EQ(ScalarInteger(*conn, "SELECT COUNT(*) FROM T_MONTANT WHERE T = CONCAT('élève ', :n + 1 - ID) AND M = 2",
                            {{"n", Value(static_cast<long long>(kLignes))}}),
              kLignes);
    // An unknown name among thousands is still refused.
    EXPECT_THROW(Bind(*q, {{QStringLiteral("id%1").arg(kLignes), Value(1LL)}}), DatasetError);
}

TEST_F(QueryTest, DecimalExtremesAndDatesRoundTripExactly) {
    // DECIMAL(15,2) leaves 13 digits before the point, so the first two amounts are the limits of
    // column M.
    const char* amounts[] = {"9999999999999.99", "-9999999999999.99", "0.01", "-0.01", "0", "1234567.89"};
    int id = 1;
    for (const char* a : amounts) {
        const Currency c = *Currency::parse(QString::fromLatin1(a));
        Query ins(conn.get(), "INSERT INTO T_MONTANT (ID, M, D, DT) VALUES (:id, :m, :d, :dt)");
        // SetParams fills by position, in the order in which the names first appear in the text:
        // id, m, d, dt.
        ins.SetParams({id, c, QDate(2018, 12, 31), QDateTime(QDate(2018, 2, 28), QTime(23, 59, 58))});
        ins.ExecSQL();
        Query sel(conn.get(), "SELECT M, D, DT, M = :m AS SAME FROM T_MONTANT WHERE ID = :id");
        sel.ParamByName("id").SetAsInteger(id);
        sel.ParamByName("m").SetAsCurrency(c);
        sel.Open();
        EXPECT_EQ(sel.FieldByName("M").AsCurrency(), c) << a;
        EXPECT_EQ(sel.FieldByName("SAME").AsInteger(), 1) << a;  // compared as a decimal, not a double
        EXPECT_EQ(sel.FieldByName("D").AsDate(), QDate(2018, 12, 31));
        EXPECT_EQ(sel.FieldByName("DT").AsDateTime(), QDateTime(QDate(2018, 2, 28), QTime(23, 59, 58)));
        EXPECT_EQ(sel.FieldByName("M").DataType(), FieldType::Decimal);
        ++id;
    }
    // Strict mode: a value that does not fit is refused, never cut.
    Query tooBig(conn.get(), "INSERT INTO T_MONTANT (ID, M) VALUES (99, :m)");
    // Fourteen digits before the point, one more than the column holds; 1264 is the server's
    // out-of-range error.
    tooBig.ParamByName("m").SetAsCurrency(*Currency::parse(QStringLiteral("99999999999999.99")));
    EXPECT_EQ(errorOf([&] { tooBig.ExecSQL(); }), 1264u);
}

TEST_F(QueryTest, ServerErrorsKeepTheirNumbers) {
    conn->Execute("INSERT INTO T_PARENT VALUES (1, 'a')");
    conn->Execute("INSERT INTO T_ENFANT VALUES (1, 1)");
    // 1062 is a duplicate key, 1451 a parent row that is still referenced, and 1452 below a child
    // whose parent does not exist.
    EXPECT_EQ(errorOf([&] { Query(conn.get(), "INSERT INTO T_PARENT VALUES (1, 'b')").ExecSQL(); }), 1062u);
    EXPECT_EQ(errorOf([&] { Query(conn.get(), "DELETE FROM T_PARENT WHERE ID = 1").ExecSQL(); }), 1451u);
    Query orphan(conn.get(), "INSERT INTO T_ENFANT VALUES (:id, :p)");
    orphan.SetParams({2, 42});
    EXPECT_EQ(errorOf([&] { orphan.ExecSQL(); }), 1452u);

    auto other = qor::testing::TestDatabase::Instance().ConnectApp();
    // The uncommitted UPDATE keeps a lock on row 1 until the Rollback at the end, so the second
    // connection's UPDATE of that row has to wait.
    other->StartTransaction();
    other->Execute("UPDATE T_PARENT SET NOM = 'x' WHERE ID = 1");
    // Shortens the wait to one second for this session; InnoDB's default of 50 seconds would stall
    // the test.
    conn->Execute("SET SESSION innodb_lock_wait_timeout = 1");
    Query wait(conn.get(), "UPDATE T_PARENT SET NOM = :n WHERE ID = 1");
    wait.ParamByName("n").SetAsString("y");
    // Caught by hand because errorOf returns the number only, and the SQLSTATE is checked as well.
    try {
        wait.ExecSQL();
        FAIL() << "lock wait expected";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), 1205u);
        EXPECT_EQ(e.sqlState(), "HY000");
    }
    other->Rollback();
}

TEST_F(QueryTest, NavigationLocateAndNulls) {
    conn->Execute("INSERT INTO T_MONTANT (ID, M, T) VALUES (1, 10.50, 'Alpha'), (2, NULL, 'beta'), (3, -3.25, NULL)");
    Query q(conn.get(), "SELECT ID, M, T FROM T_MONTANT ORDER BY ID");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_FALSE(q.Eof());
    std::vector<int> ids;
    for (q.First(); !q.Eof(); q.Next()) ids.push_back(q.FieldByName("ID").AsInteger());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(q.Locate("T", Value("BETA"), loCaseInsensitive));
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 2);
    EXPECT_TRUE(q.FieldByName("M").IsNull());
    // A NULL reads as a zero amount, so IsNull is the way to tell it from a stored 0.
    EXPECT_EQ(q.FieldByName("M").AsCurrency(), Currency());
    const auto mark = q.GetBookmark();
    EXPECT_FALSE(q.Locate("T", Value("gamma")));
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 2);  // a failed Locate keeps the row
    // This search moves to row 3, which gives the bookmark something to undo.
    EXPECT_TRUE(q.Locate("M", Value(*Currency::parse(QStringLiteral("-3.25")))));
    q.GotoBookmark(mark);
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 2);
    q.SetDisplayHandler("M", [](const Field& f) { return f.IsNull() ? QStringLiteral("-") : f.AsCurrency().toString(2); });
    // Row and column count from 0, so (0, 1) is M in the first row. The cursor stands on ID 2
    // throughout, and the check after these calls shows that formatting another row's cell does
    // not move it.
    EXPECT_EQ(q.CellDisplayText(0, 1), "10.50");
    EXPECT_EQ(q.CellDisplayText(1, 1), "-");
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 2);
    EXPECT_THROW(q.FieldByName("NOPE"), DatasetError);

    Query empty(conn.get(), "SELECT ID FROM T_MONTANT WHERE ID > :id");
    empty.ParamByName("id").SetAsInteger(100);
    empty.Open();
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.Eof());
    // With no current row, reading a field throws instead of giving 0 as a NULL would.
    EXPECT_THROW(empty.Fields(0).AsInteger(), DatasetError);
}

TEST_F(QueryTest, AutoIncrementColumnsAreMarked) {
    // SetUp does not know T_AUTO, so the test drops it both before and after use; the first drop
    // clears what an interrupted run may have left.
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("DROP TABLE IF EXISTS T_AUTO");
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("CREATE TABLE T_AUTO (ID INT AUTO_INCREMENT PRIMARY KEY, N INT) ENGINE=InnoDB");
    conn->Execute("INSERT INTO T_AUTO (N) VALUES (7)");
    // Read directly and through a prepared statement with a parameter.
    for (const char* sql : {"SELECT ID, N, ID + 1 AS SUIVANT FROM T_AUTO",
                            "SELECT ID, N, ID + 1 AS SUIVANT FROM T_AUTO WHERE N = :n"}) {
        SCOPED_TRACE(sql);
        Query q(conn.get(), sql);
        if (q.ParamCount() > 0) q.ParamByName("n").SetAsInteger(7);
        q.Open();
        EXPECT_TRUE(q.FieldByName("ID").Info().autoIncrement);
        EXPECT_FALSE(q.FieldByName("N").Info().autoIncrement);
        // An expression built on the key is not the key: ID + 1 must not inherit the flag.
        EXPECT_FALSE(q.FieldByName("SUIVANT").Info().autoIncrement);
    }
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("DROP TABLE T_AUTO");
}

TEST_F(QueryTest, ProceduresScriptsAndAffectedRows) {
    // The procedure body holds semicolons, one of them inside a string, so the script must be cut
    // at "$$" until DELIMITER restores ";". The INSERT after it shows that the normal separator
    // works again.
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->ExecuteScript(
        "DROP PROCEDURE IF EXISTS p_essai;\n"
        "DELIMITER $$\n"
        "CREATE PROCEDURE p_essai(IN n INT)\n"
        "BEGIN\n"
        "  SELECT n * 2 AS DOUBLE_N, 'ok; really' AS T;\n"
        "END$$\n"
        "DELIMITER ;\n"
        "INSERT INTO T_PARENT VALUES (1, 'a'), (2, 'b');\n");
    StoredProc sp(conn.get());
    sp.SetProcName("p_essai");
    sp.ExecProc({21});
    EXPECT_EQ(sp.Result().FieldByName("DOUBLE_N").AsInteger(), 42);
    // The connection is usable right after a CALL (its status result was consumed).
    Query upd(conn.get(), "UPDATE T_PARENT SET NOM = :n WHERE ID IN (1, 2)");
    upd.ParamByName("n").SetAsString("a");
    EXPECT_EQ(upd.ExecSQL(), 2);  // matched rows, even the one left unchanged
    Query plain(conn.get(), "CALL p_essai(5)");
    plain.Open();
    EXPECT_EQ(plain.Fields(0).AsInteger(), 10);
    // SetProcName accepts the text; the refusal comes from ExecProc, as a DatasetError.
    sp.SetProcName("x; DROP TABLE T_PARENT");
    EXPECT_THROW(sp.ExecProc(), DatasetError);
}

TEST_F(QueryTest, TransactionsAreReportedByTheServer) {
    EXPECT_FALSE(conn->InTransaction());
    conn->StartTransaction();
    EXPECT_TRUE(conn->InTransaction());
    conn->Execute("INSERT INTO T_PARENT VALUES (7, 'x')");
    conn->Rollback();
    EXPECT_FALSE(conn->InTransaction());
    Query q(conn.get(), "SELECT COUNT(*) FROM T_PARENT");
    q.Open();
    // Zero proves that the rollback undid the insert, as SetUp had left the table empty.
    EXPECT_EQ(q.Fields(0).AsInteger(), 0);
}

TEST(Connection, RefusedAccountAndUnknownDatabaseKeepTheirNumbers) {
    auto params = qor::testing::TestDatabase::Instance().AppParams();
    Connection c;
    auto bad = params;
    bad.password = "wrong";
    EXPECT_EQ(errorOf([&] { c.Open(bad); }), 1045u);
    // Restores the correct password, so that the second failure has the database name as its sole
    // cause.
    bad = params;
    bad.database = "no_such_base";
    const unsigned code = errorOf([&] { c.Open(bad); });
    // 1049 means an unknown database. An account without rights on that name gets 1044 instead, so
    // either number is right, depending on the account's grants.
    EXPECT_TRUE(code == 1049u || code == 1044u) << code;
}
