/*
 * Exercises the helper functions that run a statement in one call with named values, and the
 * exception classes that server errors are turned into. Values travel as name and value pairs
 * beside the SQL, and the answer comes back as a scalar, a row count or an open query. The error
 * tests provoke real failures and compare the class thrown as well as the number, since callers
 * choose their reaction by class. The remaining tests cover the builders of IN lists and LIKE
 * patterns, whose text and bound values must be used together.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <typeinfo>

#include "db/testing/test_database.h"
#include "platform/db/statement.h"

using namespace qor;
using namespace qor::db;

namespace {

class StatementTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn = qor::testing::TestDatabase::Instance().ConnectApp();
        qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("DROP TABLE IF EXISTS S_ENFANT, S_PARENT");
        qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("CREATE TABLE S_PARENT (ID INT PRIMARY KEY, NOM VARCHAR(40), M DECIMAL(15,4)) ENGINE=InnoDB");
        qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("CREATE TABLE S_ENFANT (ID INT PRIMARY KEY, PARENT_ID INT NOT NULL, "
                      "FOREIGN KEY (PARENT_ID) REFERENCES S_PARENT (ID)) ENGINE=InnoDB");
        // The tests rely on these rows: parent 1 has a child, so it cannot be deleted, and parent
        // 2 holds NULL in both other columns. The child has to be inserted after its parent.
        conn->Execute("INSERT INTO S_PARENT VALUES (1, 'un', 12.5), (2, NULL, NULL)");
        conn->Execute("INSERT INTO S_ENFANT VALUES (10, 1)");
    }
    std::unique_ptr<Connection> conn;
};

// What a statement raised: its class and number, or nothing.
struct Raised {
    // Holds typeid(...).name(), whose spelling depends on the compiler, so compare it only with
    // another typeid name. It stays empty when nothing was thrown.
    std::string type;
    unsigned code = 0;
    QString text;
};

// Catches by reference, so typeid reports the class actually thrown even when E is one of its
// bases. E is thus a check of its own: an exception that is not an E passes through and fails the
// test.
template <class E>
Raised raisedAs(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return {typeid(e).name(), e.code(), e.text()};
    }
    return {};
}

}  // namespace

// Run is written db::Run in these tests because, inside a fixture, the bare name would find the
// member testing::Test::Run first.
TEST_F(StatementTest, ValuesAreBoundByNameAndReadBack) {
    // A quote in a value reaches the server as data, never as SQL.
    EXPECT_EQ(db::Run(*conn, "INSERT INTO S_PARENT (ID, NOM, M) VALUES (:ID, :NOM, :M)",
                  {{"ID", 3}, {"NOM", "l'école"}, {"M", Currency::fromRaw(72500)}}),
              1);
    EXPECT_EQ(ScalarString(*conn, "SELECT NOM FROM S_PARENT WHERE ID = :ID", {{"ID", 3}}), "l'école");
    EXPECT_EQ(ScalarCurrency(*conn, "SELECT M FROM S_PARENT WHERE NOM = :NOM", {{"NOM", "l'école"}}),
              Currency::fromRaw(72500));
    EXPECT_EQ(ScalarInteger(*conn, "SELECT COUNT(*) FROM S_PARENT WHERE ID >= :A AND ID <= :B",
                            {{"A", 1}, {"B", 3}}),
              3);
    EXPECT_TRUE(Exists(*conn, "SELECT 1 FROM S_PARENT WHERE NOM = :NOM", {{"NOM", "un"}}));
    EXPECT_FALSE(Exists(*conn, "SELECT 1 FROM S_PARENT WHERE NOM = :NOM", {{"NOM", "un' OR '1'='1"}}));
    // An UPDATE reports the rows it matched, changed or not.
    EXPECT_EQ(db::Run(*conn, "UPDATE S_PARENT SET NOM = :NOM WHERE ID = :ID", {{"NOM", "un"}, {"ID", 1}}), 1);

    auto q = OpenStatement(*conn, "SELECT ID FROM S_PARENT WHERE ID <> :ID ORDER BY ID", {{"ID", 2}});
    EXPECT_EQ(q->RecordCount(), 2);
    // A new value takes effect at the next Open. The first run excluded ID 2 and found rows 1 and
    // 3; this one excludes ID 1, so its first row is 2.
    Bind(*q, {{"ID", 1}});
    q->Close();
    q->Open();
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 2);
    EXPECT_THROW(Bind(*q, {{"INCONNU", 1}}), DatasetError);
}

TEST_F(StatementTest, ABoundListMatchesItsValuesAndAnEmptyOneNothing) {
    // Values are bound, never spliced: a quote stays data, and no list matches every row.
    const struct {
        QStringList noms;
        std::int64_t lignes;
    } cas[] = {{{"un"}, 1}, {{"un", "deux", "un' OR '1'='1"}, 1}, {{}, 0}};
    for (const auto& c : cas) {
        // "ID > 0" holds for both rows, so the list alone decides the count. The entry already
        // present shows that BoundList adds to the values instead of replacing them: three names
        // give a size of 4, and no names leave it at 1.
        NamedValues v{{"ID", 0}};
        const QString liste = BoundList(QStringLiteral("n"), c.noms, v);
        EXPECT_EQ(v.size(), static_cast<std::size_t>(c.noms.size()) + 1);
        EXPECT_EQ(ScalarInteger(*conn, QStringLiteral("SELECT COUNT(*) FROM S_PARENT WHERE ID > :ID AND NOM IN (%1)").arg(liste), v),
                  c.lignes)
            << liste.toStdString();
    }
    // An empty condition is false, and its negation true: nothing is left out by a NOT of no values.
    NamedValues v;
    EXPECT_EQ(ScalarInteger(*conn, QStringLiteral("SELECT COUNT(*) FROM S_PARENT WHERE NOT (%1)")
                                       .arg(InCondition(QStringLiteral("ID"), QStringLiteral("i"), std::vector<std::int64_t>{}, v)),
                            v),
              2);
    EXPECT_EQ(ScalarInteger(*conn, QStringLiteral("SELECT COUNT(*) FROM S_PARENT WHERE %1")
                                       .arg(InCondition(QStringLiteral("ID"), QStringLiteral("i"), std::vector<std::int64_t>{2, 5}, v)),
                            v),
              1);
}

TEST_F(StatementTest, NoRowAndNullGiveTheFixedAnswer) {
    EXPECT_EQ(ScalarInteger(*conn, "SELECT ID FROM S_PARENT WHERE ID = :ID", {{"ID", 99}}), 0);
    EXPECT_EQ(ScalarInteger(*conn, "SELECT ID FROM S_PARENT WHERE ID = :ID", {{"ID", 99}}, -1), -1);
    // Row 2 exists but its M is NULL, and the fallback is returned just as for a missing row. A
    // caller that must tell the two cases apart cannot do so from the scalar.
    EXPECT_EQ(ScalarInteger(*conn, "SELECT M FROM S_PARENT WHERE ID = 2", {}, -1), -1);
    EXPECT_EQ(ScalarCurrency(*conn, "SELECT M FROM S_PARENT WHERE ID = 2"), Currency());
    // QString compares null and empty as equal, so this does not settle which of the two is
    // returned.
    EXPECT_EQ(ScalarString(*conn, "SELECT NOM FROM S_PARENT WHERE ID = 2"), QString());
    EXPECT_EQ(db::Run(*conn, "DELETE FROM S_ENFANT WHERE ID = :ID", {{"ID", 99}}), 0);
}

// Each server error callers distinguish, provoked on the server, arrives as its class.
TEST_F(StatementTest, ServerErrorsArriveAsTheirClass) {
    struct Case {
        const char* what;
        std::function<Raised()> provoke;
        std::string type;
        unsigned code;
    };
    // Builds the action to run later. It copies sql and v, because v is a parameter of this lambda
    // and would be gone by the time the returned action runs.
    const auto run = [this](const char* sql, NamedValues v = {}) { return [=, this] { db::Run(*conn, sql, v); }; };
    // Several numbers share one class: 1451 and 1452 are both DbForeignKey, and 1406, 1048 and
    // 1264 are all DbValueRefused. The SIGNAL case carries 1644, the same number as a rule
    // refusal, so its class has to come from SQLSTATE 40001. A syntax error has no class of its
    // own and stays a plain DbError. The long text has 41 characters for a column of 40.
    const Case cases[] = {
        {"duplicate key", [&] { return raisedAs<DbError>(run("INSERT INTO S_PARENT (ID) VALUES (:ID)", {{"ID", 1}})); },
         typeid(DbDuplicateKey).name(), 1062},
        {"missing parent", [&] { return raisedAs<DbError>(run("INSERT INTO S_ENFANT VALUES (11, :P)", {{"P", 7}})); },
         typeid(DbForeignKey).name(), 1452},
        {"parent still used", [&] { return raisedAs<DbError>(run("DELETE FROM S_PARENT WHERE ID = :ID", {{"ID", 1}})); },
         typeid(DbForeignKey).name(), 1451},
        {"serialisation failure", [&] { return raisedAs<DbError>(run("SIGNAL SQLSTATE '40001'")); },
         typeid(DbDeadlock).name(), 1644},
        {"text too long", [&] { return raisedAs<DbError>(run("UPDATE S_PARENT SET NOM = :N WHERE ID = 1", {{"N", QString(41, QLatin1Char('x'))}})); },
         typeid(DbValueRefused).name(), 1406},
        {"null where none may be", [&] { return raisedAs<DbError>(run("UPDATE S_PARENT SET ID = :N WHERE ID = 1", {{"N", Value()}})); },
         typeid(DbValueRefused).name(), 1048},
        {"amount out of range", [&] { return raisedAs<DbError>(run("UPDATE S_PARENT SET M = :M WHERE ID = 1", {{"M", QStringLiteral("1e20")}})); },
         typeid(DbValueRefused).name(), 1264},
        {"syntax", [&] { return raisedAs<DbError>(run("SELEC 1")); }, typeid(DbError).name(), 1064},
    };
    // Each statement is refused, so the rows stay as SetUp left them and the cases do not depend
    // on their order.
    for (const Case& c : cases) {
        const Raised r = c.provoke();
        EXPECT_EQ(r.type, c.type) << c.what;
        EXPECT_EQ(r.code, c.code) << c.what;
    }
}

TEST_F(StatementTest, ARuleRefusalKeepsOnlyTheRulesMessage) {
    // SetUp creates tables only, so the procedure refuser_regle must already be in the test base.
    const Raised r = raisedAs<DbRuleRefusal>([this] { db::Run(*conn, "CALL refuser_regle(:M)", {{"M", "Montant négatif"}}); });
    EXPECT_EQ(r.code, 1644u);
    EXPECT_EQ(r.text, "Montant négatif");
    // A SIGNAL without the wrapping keeps its text as it is.
    const Raised plain = raisedAs<DbRuleRefusal>(
        [this] { conn->Execute("SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Refus simple'"); });
    EXPECT_EQ(plain.text, "Refus simple");
}

TEST_F(StatementTest, ALockHeldByAnotherWorkstationTimesOutAsAConflict) {
    auto other = qor::testing::TestDatabase::Instance().ConnectApp();
    // The open transaction keeps row 1 locked until the Rollback at the end; the one-second limit
    // set below ends the other session's wait quickly.
    other->StartTransaction();
    db::Run(*other, "UPDATE S_PARENT SET NOM = 'autre' WHERE ID = :ID", {{"ID", 1}});
    conn->Execute("SET SESSION innodb_lock_wait_timeout = 1");
    // Catching DbConflict while expecting DbLockTimeout shows that a caller can handle the broader
    // class and still see the exact one.
    const Raised r = raisedAs<DbConflict>([this] { db::Run(*conn, "UPDATE S_PARENT SET NOM = 'moi' WHERE ID = :ID", {{"ID", 1}}); });
    EXPECT_EQ(r.type, typeid(DbLockTimeout).name());
    EXPECT_EQ(r.code, 1205u);
    other->Rollback();
}

TEST_F(StatementTest, AConnectionKilledByTheServerIsReportedLost) {
    // The number is read first, since the session must still be alive to be named in the KILL.
    const auto id = conn->ConnectionId();
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute(QStringLiteral("KILL CONNECTION %1").arg(id));
    // The client learns of the kill only when it next uses the connection. The error is 2006 if
    // the link is found closed on sending and 2013 if it breaks while waiting for the answer, so
    // both are accepted.
    const Raised r = raisedAs<DbConnectionLost>([this] { ScalarInteger(*conn, "SELECT :X", {{"X", 1}}); });
    EXPECT_EQ(r.type, typeid(DbConnectionLost).name());
    EXPECT_TRUE(r.code == 2006 || r.code == 2013) << r.code;
}

// Typed text searched for as it is: the helper's pattern, and what the server matches with it.
TEST_F(StatementTest, LikePatternsMatchTheTypedCharactersThemselves) {
    // "!" is the escape character, so a typed "%", "_" or "!" gets one in front and a backslash
    // passes unchanged. For example "50%" as a prefix becomes "50!%%": an escaped percent sign,
    // then the wildcard.
    const struct {
        const char* typed;
        LikeMatch match;
        const char* pattern;
    } patterns[] = {
        {"ab", LikeMatch::Contains, "%ab%"},         {"ab", LikeMatch::StartsWith, "ab%"},
        {"", LikeMatch::Contains, "%%"},             {"50%", LikeMatch::StartsWith, "50!%%"},
        {"a_b", LikeMatch::Contains, "%a!_b%"},      {"a\\b", LikeMatch::Contains, "%a\\b%"},
        {"hop!", LikeMatch::StartsWith, "hop!!%"},   {"l'école", LikeMatch::Contains, "%l'école%"},
    };
    for (const auto& p : patterns)
        EXPECT_EQ(LikePattern(QString::fromUtf8(p.typed), p.match), QString::fromUtf8(p.pattern)) << p.typed;
    // The condition names the same escape character as the pattern. Used apart they disagree:
    // without ESCAPE '!', the "!" in "50!%%" would be searched for as text.
    EXPECT_EQ(LikeCondition("T.NOM", "P"), "T.NOM LIKE :P ESCAPE '!'");
    EXPECT_EQ(LikeCondition("T.NOM", "P", true), "T.NOM NOT LIKE :P ESCAPE '!'");

    db::Query ajout(conn.get(), "INSERT INTO S_PARENT (ID, NOM) VALUES (:ID, :NOM)");
    // The list pairs each special name with a decoy: unescaped, "50%" would also find "500 remise"
    // and "a_b" would also find "axb". IDs start at 100 so that the searches can leave out SetUp's
    // rows.
    const char* const noms[] = {"50% remise", "500 remise", "a_b", "axb", "a\\b", "ab", "hop!", "hop", "tout"};
    for (int i = 0; i < static_cast<int>(std::size(noms)); ++i) {
        Bind(ajout, {{"ID", 100 + i}, {"NOM", QString::fromUtf8(noms[i])}});
        ajout.ExecSQL();
    }
    const struct {
        const char* typed;
        LikeMatch match;
        bool negated;
        const char* found;
    } searches[] = {
        {"50%", LikeMatch::StartsWith, false, "50% remise"},
        {"%", LikeMatch::Contains, false, "50% remise"},
        {"_", LikeMatch::Contains, false, "a_b"},
        {"a_b", LikeMatch::StartsWith, false, "a_b"},
        {"\\", LikeMatch::Contains, false, "a\\b"},
        {"a\\", LikeMatch::StartsWith, false, "a\\b"},
        {"!", LikeMatch::Contains, false, "hop!"},
        {"x", LikeMatch::Contains, false, "axb"},
        {"%", LikeMatch::Contains, true, "500 remise|a_b|axb|a\\b|ab|hop!|hop|tout"},
    };
    for (const auto& s : searches) {
        // GROUP_CONCAT folds the matches into one string in ID order, so a single comparison
        // catches a missing name as well as an extra one. In the negated search, an unescaped "%"
        // would match every name and leave nothing to report.
        auto q = OpenStatement(*conn,
                               "SELECT GROUP_CONCAT(NOM ORDER BY ID SEPARATOR '|') FROM S_PARENT WHERE ID >= 100 AND " +
                                   LikeCondition("NOM", "MOTIF", s.negated),
                               {{"MOTIF", LikePattern(QString::fromUtf8(s.typed), s.match)}});
        EXPECT_EQ(q->Fields(0).AsString(), QString::fromUtf8(s.found)) << s.typed;
    }
}
