// The application account of a year base, as GrantApplicationAccount leaves it: the rows and the
// routines of its base and temporary tables of its own, nothing that could change the base's tables,
// triggers or routines, and no view of the other accounts' connections.
#include <gtest/gtest.h>

#include <QStringList>
#include <chrono>
#include <thread>

#include "db/testing/test_database.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"

using namespace qor;

namespace {

qor::testing::TestDatabase& tdb() { return qor::testing::TestDatabase::Instance(); }

QString scalar(db::Connection& c, const QString& sql) {
    db::Query q(&c, sql);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

// The account's grant lines that name this binary's base or the whole server.
QStringList grantsOnBase(db::Connection& admin, const QString& account) {
    db::Query q(&admin, QStringLiteral("SHOW GRANTS FOR ") + account);
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString line = q.Fields(0).AsString();
        if (line.contains(QStringLiteral(" ON *.* ")) || line.contains(QLatin1Char('`') + tdb().Name() + QLatin1Char('`')))
            out << line.section(QStringLiteral(" IDENTIFIED BY"), 0, 0);
    }
    return out;
}

int triggerCount(db::Connection& admin) {
    return scalar(admin, QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '") +
                             tdb().Name() + QStringLiteral("'"))
        .toInt();
}

}  // namespace

TEST(ApplicationAccount, HoldsTheRowsRoutinesAndTemporaryTablesOfItsBaseOnly) {
    auto admin = tdb().ConnectAdmin();
    auto app = tdb().ConnectApp();  // makes the base and its account
    EXPECT_EQ(grantsOnBase(*admin, QStringLiteral("'QORUSER2018'@'127.0.0.1'")),
              QStringList({QStringLiteral("GRANT USAGE ON *.* TO `QORUSER2018`@`127.0.0.1`"),
                           QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, CREATE TEMPORARY TABLES, EXECUTE ON `") +
                               tdb().Name() + QStringLiteral("`.* TO `QORUSER2018`@`127.0.0.1`")}));

    // What the programs do still runs: rows, routines, a temporary work table of the connection.
    app->Execute("INSERT INTO W_FLAGS (ETABLISSEMENT_ID, FLAG) VALUES ('0759999Z', 'E')");
    app->Execute("UPDATE W_FLAGS SET FLAG = 'V' WHERE ETABLISSEMENT_ID = '0759999Z'");
    app->Execute("DELETE FROM W_FLAGS WHERE ETABLISSEMENT_ID = '0759999Z'");
    EXPECT_FALSE(scalar(*app, "SELECT journal_marque()").isEmpty());
    app->Execute("CREATE TEMPORARY TABLE IF NOT EXISTS T_TRAVAIL (ID INT PRIMARY KEY) ENGINE=MEMORY");
    app->Execute("INSERT INTO T_TRAVAIL VALUES (1)");
    app->Execute("DELETE FROM T_TRAVAIL");
    app->Execute("DROP TEMPORARY TABLE T_TRAVAIL");

    // Nothing that changes what the base is made of.
    const int triggers = triggerCount(*admin);
    ASSERT_GT(triggers, 0);
    const char* const refused[] = {
        "DROP TRIGGER jrn_ecritures_ai",
        "CREATE TRIGGER T_ESSAI BEFORE INSERT ON W_FLAGS FOR EACH ROW SET @x = 1",
        "DROP TABLE W_FLAGS",
        "TRUNCATE TABLE W_FLAGS",
        "ALTER TABLE W_FLAGS ADD COLUMN X INT",
        "RENAME TABLE W_FLAGS TO W_FLAGS2",
        "CREATE TABLE T_ESSAI (ID INT)",
        "CREATE INDEX IX_ESSAI ON W_FLAGS (FLAG)",
        "DROP FUNCTION journal_marque",
        "CREATE PROCEDURE P_ESSAI() SELECT 1",
        "CREATE VIEW V_ESSAI AS SELECT 1",
        "LOCK TABLES W_FLAGS WRITE",
        "GRANT SELECT ON W_FLAGS TO 'QORUSER2018'@'127.0.0.1'",
    };
    for (const char* sql : refused) EXPECT_THROW(app->Execute(QString::fromLatin1(sql)), db::DbError) << sql;
    EXPECT_EQ(triggerCount(*admin), triggers);
    EXPECT_EQ(scalar(*admin, QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '") +
                                 tdb().Name() + QStringLiteral("' AND TABLE_NAME IN ('W_FLAGS', 'w_flags')")),
              QStringLiteral("1"));
}

TEST(ApplicationAccount, SeesNeitherTheMaintenanceAccountsConnectionsNorItsStatements) {
    auto app = tdb().ConnectApp();
    auto watcher = tdb().ConnectAdmin();
    auto maintenance = tdb().ConnectAdmin();
    const unsigned long id = maintenance->ConnectionId();
    // A statement of the maintenance account, still running: a password change would read like this.
    std::thread running([&] {
        try {
            maintenance->Execute("SELECT SLEEP(60), 'IDENTIFIED BY secret-de-maintenance'");
        } catch (const db::DbError&) {
        }
    });
    // Waits until the server shows it running (to the administrator).
    bool seen = false;
    for (int i = 0; i < 600 && !seen; ++i) {
        seen = scalar(*watcher, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1 "
                                               "AND INFO LIKE '%secret-de-maintenance%'")
                                    .arg(id)) == QLatin1String("1");
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(scalar(*app, "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() "
                           "AND INFO LIKE '%secret-de-maintenance%'"),
              "0");
    EXPECT_EQ(scalar(*app, "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER <> 'QORUSER2018'"), "0");
    {
        db::Query q(app.get(), "SHOW FULL PROCESSLIST");
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            EXPECT_EQ(q.Fields(1).AsString(), "QORUSER2018");
            EXPECT_FALSE(q.Fields(7).AsString().contains("secret-de-maintenance"));
        }
    }
    // Nor can it end them.
    EXPECT_THROW(app->Execute(QStringLiteral("KILL QUERY %1").arg(id)), db::DbError);
    // Its own account's connections, every workstation's, it sees and may end.
    auto autrePoste = tdb().ConnectApp();
    EXPECT_EQ(scalar(*app, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1")
                               .arg(autrePoste->ConnectionId())),
              "1");
    EXPECT_NO_THROW(app->Execute(QStringLiteral("KILL QUERY %1").arg(autrePoste->ConnectionId())));
    watcher->Execute(QStringLiteral("KILL QUERY %1").arg(id));
    running.join();
}

TEST(ApplicationAccount, AnAccountWithoutItsPasswordMustExist) {
    auto admin = tdb().ConnectAdmin();
    EXPECT_THROW(schema::GrantApplicationAccount(*admin, tdb().Name(), "QORABSENT_9", "127.0.0.1"), std::invalid_argument);
    EXPECT_EQ(scalar(*admin, "SELECT COUNT(*) FROM mysql.user WHERE User = 'QORABSENT_9'"), "0");
    // The existing one is given its rights again and keeps its password.
    schema::GrantApplicationAccount(*admin, tdb().Name(), "QORUSER2018", "127.0.0.1");
    EXPECT_NO_THROW(tdb().ConnectApp());
}
