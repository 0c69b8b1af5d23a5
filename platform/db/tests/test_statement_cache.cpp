#include <gtest/gtest.h>

#include "db/testing/test_database.h"
#include "platform/db/statement.h"

using namespace qor;
using namespace qor::db;

namespace {

class StatementCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
        admin->Execute("DROP TABLE IF EXISTS K_LIGNE");
        admin->Execute("CREATE TABLE K_LIGNE (ID INT PRIMARY KEY, NOM VARCHAR(40), M DECIMAL(15,4)) ENGINE=InnoDB");
        conn = qor::testing::TestDatabase::Instance().ConnectApp();
        conn->Execute("INSERT INTO K_LIGNE VALUES (1, 'un', 1.5), (2, 'deux', 2.25), (3, 'trois', NULL)");
    }
    // The session's count of a server status variable (read as text: it prepares nothing itself).
    std::int64_t status(const char* name) {
        Query q(conn.get(), QStringLiteral("SHOW SESSION STATUS LIKE '%1'").arg(QString::fromLatin1(name)));
        q.Open();
        return q.Fields(1).AsLargeInt();
    }
    std::int64_t prepares() { return status("Com_stmt_prepare"); }
    std::unique_ptr<Connection> conn;
};

const QString kNom = QStringLiteral("SELECT NOM FROM K_LIGNE WHERE ID = :ID");

}  // namespace

// One text run again and again is prepared once; each run reads its own values and rows only, a run
// without rows after one with rows included.
TEST_F(StatementCacheTest, ATextIsPreparedOnceAndEachRunReadsItsOwnRows) {
    const std::int64_t avant = prepares();
    const struct {
        int id;
        const char* nom;
        int lignes;
    } cas[] = {{1, "un", 1}, {2, "deux", 1}, {9, "", 0}, {3, "trois", 1}, {9, "", 0}, {1, "un", 1}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.id);
        auto q = OpenStatement(*conn, kNom, {{"ID", c.id}});
        EXPECT_EQ(q->RecordCount(), c.lignes);
        EXPECT_EQ(ScalarString(*conn, kNom, {{"ID", c.id}}), QString::fromLatin1(c.nom));
    }
    // The query held above while the same text ran again prepared its own statement, once; both are
    // kept for the next turn.
    EXPECT_EQ(prepares() - avant, 2);
    // A statement of another shape of result after a SELECT of the same connection.
    EXPECT_EQ(db::Run(*conn, "UPDATE K_LIGNE SET M = :M WHERE ID = :ID", {{"M", Currency::fromRaw(12345)}, {"ID", 3}}), 1);
    EXPECT_EQ(db::Run(*conn, "UPDATE K_LIGNE SET M = :M WHERE ID = :ID", {{"M", Currency::fromRaw(1)}, {"ID", 9}}), 0);
    EXPECT_EQ(ScalarCurrency(*conn, "SELECT M FROM K_LIGNE WHERE ID = :ID", {{"ID", 3}}), Currency::fromRaw(12345));
    EXPECT_EQ(ScalarCurrency(*conn, "SELECT M FROM K_LIGNE WHERE ID = :ID", {{"ID", 9}}), Currency());
    EXPECT_EQ(prepares() - avant, 4);
}

// A query whose result is still open keeps its statement: the same text run inside it (a nested
// reading) gets another one, and neither's rows are the other's.
TEST_F(StatementCacheTest, ANestedUseOfTheSameTextNeverRunsUnderTheOpenOne) {
    auto dehors = OpenStatement(*conn, "SELECT ID, NOM FROM K_LIGNE WHERE ID >= :ID ORDER BY ID", {{"ID", 1}});
    ASSERT_EQ(dehors->RecordCount(), 3);
    for (dehors->First(); !dehors->Eof(); dehors->Next()) {
        const int id = dehors->Fields(0).AsInteger();
        auto dedans = OpenStatement(*conn, "SELECT ID, NOM FROM K_LIGNE WHERE ID >= :ID ORDER BY ID", {{"ID", id + 1}});
        EXPECT_EQ(dedans->RecordCount(), 3 - id);
        if (!dedans->IsEmpty()) {
            EXPECT_EQ(dedans->Fields(0).AsInteger(), id + 1);
        }
        // The outer query runs again with its statement while the inner one still holds its own.
        EXPECT_EQ(dehors->FieldByName("NOM").AsString(), QStringList({"un", "deux", "trois"}).at(id - 1));
    }
    Bind(*dehors, {{"ID", 3}});
    dehors->Open();
    EXPECT_EQ(dehors->RecordCount(), 1);
    EXPECT_EQ(dehors->Fields(1).AsString(), "trois");
}

// Closed with the connection: a query that held a statement and the kept ones are prepared again in
// the new session, and nothing is given back to a connection that is gone.
TEST_F(StatementCacheTest, AfterReconnectingStatementsArePreparedAgain) {
    auto tenue = NewStatement(*conn, kNom, {{"ID", 2}});
    tenue->Open();
    EXPECT_EQ(ScalarString(*conn, kNom, {{"ID", 1}}), "un");
    EXPECT_GE(conn->Statements()->Size(), 1u);
    const auto params = conn->Params();
    conn->Close();
    EXPECT_EQ(conn->Statements()->Size(), 0u);
    conn->Open(params);
    const std::int64_t avant = prepares();
    tenue->Open();
    EXPECT_EQ(tenue->Fields(0).AsString(), "deux");
    EXPECT_EQ(ScalarString(*conn, kNom, {{"ID", 3}}), "trois");
    EXPECT_EQ(prepares() - avant, 2);
    // A query outliving its connection lets its statement go without it.
    conn.reset();
    tenue.reset();
}

// A run that failed is not kept; a lost connection drops every kept statement.
TEST_F(StatementCacheTest, FailedRunsAndLostConnectionsKeepNothing) {
    const QString inserer = QStringLiteral("INSERT INTO K_LIGNE (ID, NOM) VALUES (:ID, :NOM)");
    EXPECT_EQ(db::Run(*conn, inserer, {{"ID", 4}, {"NOM", "quatre"}}), 1);
    EXPECT_THROW(db::Run(*conn, inserer, {{"ID", 4}, {"NOM", "encore"}}), DbDuplicateKey);
    const std::int64_t avant = prepares();
    EXPECT_EQ(db::Run(*conn, inserer, {{"ID", 5}, {"NOM", "cinq"}}), 1);
    EXPECT_EQ(prepares() - avant, 1);
    EXPECT_EQ(ScalarString(*conn, kNom, {{"ID", 4}}), "quatre");

    EXPECT_GE(conn->Statements()->Size(), 1u);
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute(QStringLiteral("KILL CONNECTION %1").arg(conn->ConnectionId()));
    EXPECT_THROW(ScalarString(*conn, kNom, {{"ID", 1}}), DbConnectionLost);
    EXPECT_EQ(conn->Statements()->Size(), 0u);
    conn->Open(conn->Params());
    EXPECT_EQ(ScalarString(*conn, kNom, {{"ID", 5}}), "cinq");
}

// A change of the session's database or modes drops the kept statements (they were prepared for the
// old ones); a statement's own settings and user variables do not. The kept ones stay within bounds.
TEST_F(StatementCacheTest, SessionChangesDropTheKeptStatementsAndTheirNumberIsBounded) {
    const struct {
        const char* sql;
        bool forgets;
    } cas[] = {{"USE `%1`", true},
               {"SET SESSION sql_mode = CONCAT(@@sql_mode, '')", true},
               {"  set names utf8mb4", true},
               {"SET @x = 1", false},
               {"SET STATEMENT max_statement_time = 100 FOR SELECT 1", false},
               {"SELECT 1", false}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(ScalarString(*conn, kNom, {{"ID", 1}}), "un");
        ASSERT_GE(conn->Statements()->Size(), 1u);
        Query q(conn.get(), QString::fromLatin1(c.sql).replace(QLatin1String("%1"),
                                                               qor::testing::TestDatabase::Instance().Name()));
        q.ExecSQL();
        EXPECT_EQ(conn->Statements()->Size() == 0, c.forgets);
    }
    const std::size_t bornes = conn->Statements()->Capacity();
    for (std::size_t i = 0; i < bornes + 20; ++i)
        EXPECT_EQ(ScalarInteger(*conn, QStringLiteral("SELECT :V + %1").arg(i), {{"V", 1}}),
                  static_cast<std::int64_t>(i) + 1);
    EXPECT_EQ(conn->Statements()->Size(), bornes);
    const std::int64_t avant = prepares();
    EXPECT_EQ(ScalarInteger(*conn, QStringLiteral("SELECT :V + %1").arg(bornes + 19), {{"V", 2}}),
              static_cast<std::int64_t>(bornes) + 21);
    EXPECT_EQ(ScalarInteger(*conn, QStringLiteral("SELECT :V + 0"), {{"V", 2}}), 2);
    EXPECT_EQ(prepares() - avant, 1);
}
