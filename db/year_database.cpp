#include "db/year_database.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <mysql.h>

#include <chrono>
#include <thread>

#include "platform/db/db_error.h"
#include "platform/db/query.h"

namespace qor::schema {

namespace {

void requireIdentifier(const QString& name, const char* what) {
    if (!IsPlainIdentifier(name))
        throw std::invalid_argument(std::string(what) + " invalide : « " + name.toStdString() + " »");
}

void runFolder(db::Connection& conn, const QString& folder) {
    for (const QString& file : ScriptFiles(folder)) {
        try {
            conn.ExecuteScript(ReadScript(file));
        } catch (const db::DbError& e) {
            throw db::DbError(e.code(), e.sqlState(), file.toStdString() + " : " + e.what());
        }
    }
}

// Each table is declared whole in the file of the subsystem that owns it, foreign keys included, even
// where a key names a table of a later file: the tables are created with the key checks off (the base
// is empty), then every key is checked to name a table that exists, as the checks would have.
void runSchemaFolder(db::Connection& conn) {
    conn.Execute(QStringLiteral("SET SESSION foreign_key_checks = 0"));
    try {
        runFolder(conn, QStringLiteral("schema"));
    } catch (...) {
        conn.Execute(QStringLiteral("SET SESSION foreign_key_checks = 1"));
        throw;
    }
    conn.Execute(QStringLiteral("SET SESSION foreign_key_checks = 1"));
    db::Query q(&conn, QStringLiteral(
        "SELECT R.TABLE_NAME, R.CONSTRAINT_NAME, R.REFERENCED_TABLE_NAME FROM information_schema.REFERENTIAL_CONSTRAINTS R "
        "LEFT JOIN information_schema.TABLES T ON T.TABLE_SCHEMA = R.UNIQUE_CONSTRAINT_SCHEMA "
        "AND T.TABLE_NAME = R.REFERENCED_TABLE_NAME WHERE R.CONSTRAINT_SCHEMA = DATABASE() AND T.TABLE_NAME IS NULL"));
    q.Open();
    if (!q.IsEmpty())
        throw std::invalid_argument("La clé étrangère " + q.Fields(1).AsString().toStdString() + " de la table " +
                                    q.Fields(0).AsString().toStdString() + " désigne une table absente : " +
                                    q.Fields(2).AsString().toStdString());
}

void journalDeclaredTables(db::Connection& conn) {
    const QString text = ReadScript(QStringLiteral(":/db/journal.list"));
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList parts = line.split(QRegularExpression(QStringLiteral("\\s+")));
        if (parts.size() != 2 && parts.size() != 3)
            throw std::invalid_argument("journal.list : ligne invalide « " + line.toStdString() + " »");
        JournalTable(conn, parts[0], parts[1].split(QLatin1Char(',')),
                     parts.size() == 3 ? parts[2].split(QLatin1Char(',')) : QStringList());
    }
}

}  // namespace

bool IsPlainIdentifier(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    return re.match(name).hasMatch();
}

QStringList ScriptFiles(const QString& folder) {
    QDir dir(QStringLiteral(":/db/") + folder);
    QStringList out;
    for (const QString& f : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        out << dir.filePath(f);
    return out;
}

QString ReadScript(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("Fichier introuvable : " + path.toStdString());
    return QString::fromUtf8(f.readAll());
}

bool YearDatabaseExists(db::Connection& admin, const QString& name) {
    db::Query q(&admin, QStringLiteral("SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = :n"));
    q.ParamByName(QStringLiteral("n")).SetAsString(name);
    q.Open();
    return !q.IsEmpty();
}

void CreateYearDatabase(db::Connection& admin, const QString& name, const CreateOptions& options) {
    requireIdentifier(name, "Nom de base");
    admin.Execute(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(name));
    try {
        admin.Execute(QStringLiteral("USE `%1`").arg(name));
        runSchemaFolder(admin);
        runFolder(admin, QStringLiteral("routines"));
        journalDeclaredTables(admin);
        if (options.data) runFolder(admin, QStringLiteral("data"));
        if (options.demo) runFolder(admin, QStringLiteral("demo"));
    } catch (...) {
        // A half-built year base would pass for a real one: remove it.
        try {
            DropYearDatabase(admin, name);
        } catch (...) {
        }
        throw;
    }
}

namespace {

QStringList tablesWithTriggers(db::Connection& admin, const QString& name) {
    db::Query q(&admin, QStringLiteral("SELECT DISTINCT EVENT_OBJECT_TABLE FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = :base"));
    q.ParamByName(QStringLiteral("base")).SetAsString(name);
    q.Open();
    QStringList tables;
    for (q.First(); !q.Eof(); q.Next()) tables << q.Fields(0).AsString();
    return tables;
}

qint64 objectsLeft(db::Connection& admin, const QString& name) {
    db::Query q(&admin, QStringLiteral("SELECT (SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = :t) + "
                                       "(SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = :r)"));
    q.ParamByName(QStringLiteral("t")).SetAsString(name);
    q.ParamByName(QStringLiteral("r")).SetAsString(name);
    q.Open();
    return q.Fields(0).AsInteger();
}

// The server makes a copy "<table>.TRG-" of a table's trigger file while it adds a trigger to a table
// that has one already, and removes it once the trigger is written; under load it sometimes leaves
// it. DROP DATABASE does not know that file: it removes every table, then fails on the folder
// ("Directory not empty", 1010), on every later try as well. Creating the table again with two
// triggers makes the server write and then remove that copy itself.
void repairTriggerFiles(db::Connection& admin, const QString& base, const QStringList& tables) {
    int n = 0;
    for (const QString& t : tables) {
        const QString table = base + QStringLiteral(".`") + QString(t).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
        ++n;
        admin.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table + QStringLiteral(" (i int) ENGINE=InnoDB"));
        for (const char* when : {"INSERT", "UPDATE"})
            admin.Execute(QStringLiteral("CREATE TRIGGER %1.`qor_reprise_%2_%3` AFTER %4 ON %5 FOR EACH ROW SET @qor_reprise = 1")
                              .arg(base).arg(n).arg(QString::fromLatin1(when).toLower(), QString::fromLatin1(when), table));
    }
}

}  // namespace

bool DropDatabase(db::Connection& admin, const QString& name, bool emptyFolderIsFailure,
                  const QStringList& triggeredTables) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    if (!re.match(name).hasMatch())
        throw std::invalid_argument("Nom de base invalide : « " + name.toStdString() + " »");
    const QString base = QLatin1Char('`') + name + QLatin1Char('`');
    // "Directory not empty" (1010) has two causes: a server under load still finishing with a file of
    // a table it dropped (a moment later the drop goes through), or a trigger file's copy the server
    // left (the base is empty, see above; no wait removes it). Noted before the first try: a failed
    // drop has already removed the tables.
    constexpr unsigned kDropRmdir = 1010;
    QStringList triggered = tablesWithTriggers(admin, name);
    for (const QString& t : triggeredTables)
        if (!triggered.contains(t, Qt::CaseInsensitive)) triggered << t;
    // The repair adds a second trigger too, so under the same load it may leave a copy of its own:
    // it is tried again a few times.
    int repairs = 0;
    for (int attempt = 1;; ++attempt) {
        try {
            admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + base);
            return true;
        } catch (const db::DbError& e) {
            if (e.code() != kDropRmdir) throw;
            const bool empty = objectsLeft(admin, name) == 0;
            if (empty && repairs < 5 && !triggered.isEmpty()) {
                repairTriggerFiles(admin, base, triggered);
                ++repairs;
                continue;
            }
            // A loaded server may take its time with the dropped tables' files: a minute before giving up.
            if (attempt >= 120) {
                if (!empty || emptyFolderIsFailure) throw;
                return false;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

void DropYearDatabase(db::Connection& admin, const QString& name) {
    requireIdentifier(name, "Nom de base");
    DropDatabase(admin, name, true);
}

QStringList ApplicationAccountPrivileges() {
    // In the order SHOW GRANTS lists them.
    return {QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
            QStringLiteral("CREATE TEMPORARY TABLES"), QStringLiteral("EXECUTE")};
}

namespace {

// The names of the account's table or routine grants on the base, read from the server's grant tables.
QStringList grantedObjects(db::Connection& admin, const QString& sql, const QString& database, const QString& user,
                           const QString& host) {
    db::Query q(&admin, sql);
    q.ParamByName(QStringLiteral("u")).SetAsString(user);
    q.ParamByName(QStringLiteral("h")).SetAsString(host);
    q.ParamByName(QStringLiteral("d")).SetAsString(database);
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) out << q.Fields(0).AsString();
    return out;
}

QString quoteIdentifier(const QString& name) {
    return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
}

}  // namespace

void GrantApplicationAccount(db::Connection& admin, const QString& database, const QString& user,
                             const QString& host, const std::optional<QString>& password) {
    requireIdentifier(database, "Nom de base");
    requireIdentifier(user, "Nom de compte");
    static const QRegularExpression hostRe(QStringLiteral("^[A-Za-z0-9_.%:-]+$"));
    if (!hostRe.match(host).hasMatch()) throw std::invalid_argument("Hôte invalide");
    const QString account = QStringLiteral("'%1'@'%2'").arg(user, host);
    if (password) {
        const QString pass = admin.QuoteString(*password);
        admin.Execute(QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY %2").arg(account, pass));
        admin.Execute(QStringLiteral("ALTER USER %1 IDENTIFIED BY %2").arg(account, pass));
    } else {
        db::Query q(&admin, QStringLiteral("SELECT 1 FROM mysql.user WHERE User = :u AND Host = :h"));
        q.ParamByName(QStringLiteral("u")).SetAsString(user);
        q.ParamByName(QStringLiteral("h")).SetAsString(host);
        q.Open();
        if (q.IsEmpty())
            throw std::invalid_argument("Compte de l'application absent : " + account.toStdString());
    }
    const QString base = quoteIdentifier(database);
    // Everything on one level of grants; a level the account holds nothing on is no error.
    const auto revoke = [&](const QString& level) {
        for (const char* what : {"ALL PRIVILEGES", "GRANT OPTION"}) {
            try {
                admin.Execute(QStringLiteral("REVOKE %1 ON %2 FROM %3").arg(QString::fromLatin1(what), level, account));
            } catch (const db::DbError& e) {
                // 1141 nothing on the base, 1147 nothing on the table, 1403 nothing on the routine.
                if (e.code() != 1141 && e.code() != 1147 && e.code() != 1403) throw;
            }
        }
    };
    revoke(QStringLiteral("*.*"));  // PROCESS, or worse
    for (const QString& table :
         grantedObjects(admin, QStringLiteral("SELECT Table_name FROM mysql.tables_priv WHERE User = :u AND Host = :h AND Db = :d"),
                        database, user, host))
        revoke(base + QLatin1Char('.') + quoteIdentifier(table));
    for (const QString& kind : {QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION")})
        for (const QString& routine :
             grantedObjects(admin, QStringLiteral("SELECT Routine_name FROM mysql.procs_priv WHERE User = :u AND Host = :h "
                                                  "AND Db = :d AND Routine_type = '") + kind + QLatin1Char('\''),
                            database, user, host))
            revoke(kind + QLatin1Char(' ') + base + QLatin1Char('.') + quoteIdentifier(routine));
    revoke(base + QStringLiteral(".*"));
    admin.Execute(QStringLiteral("GRANT %1 ON %2.* TO %3")
                      .arg(ApplicationAccountPrivileges().join(QStringLiteral(", ")), base, account));
}

void JournalTable(db::Connection& conn, const QString& table, const QStringList& keyColumns,
                  const QStringList& counterColumns) {
    requireIdentifier(table, "Nom de table");
    if (keyColumns.isEmpty()) throw std::invalid_argument("Table journalisée sans clé");
    QStringList newKey, oldKey;
    for (const QString& c : keyColumns) {
        requireIdentifier(c, "Nom de colonne");
        newKey << QStringLiteral("NEW.`%1`").arg(c);
        oldKey << QStringLiteral("OLD.`%1`").arg(c);
    }
    const QString nk = keyColumns.size() == 1 ? newKey[0] : QStringLiteral("CONCAT_WS('|', %1)").arg(newKey.join(QLatin1Char(',')));
    const QString ok = keyColumns.size() == 1 ? oldKey[0] : QStringLiteral("CONCAT_WS('|', %1)").arg(oldKey.join(QLatin1Char(',')));
    const QString lower = table.toLower();
    // The journal row is written by the trigger itself (the row journal_modification writes): a
    // procedure call for every changed row costs more than the row. CUMUL marks a counter trigger's
    // relative move (the flag it sets, and on an update no column but the counters changed).
    QString insertCumul = QStringLiteral("FALSE"), updateCumul = QStringLiteral("FALSE");
    if (!counterColumns.isEmpty()) {
        QStringList unchanged{QStringLiteral("@qor_journal_cumul <=> 1")};
        for (const QString& c : counterColumns) requireIdentifier(c, "Nom de colonne");
        db::Query columns(&conn, QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS "
                                                "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = :t "
                                                "ORDER BY ORDINAL_POSITION"));
        columns.ParamByName(QStringLiteral("t")).SetAsString(table);
        columns.Open();
        qsizetype counters = 0;
        for (; !columns.Eof(); columns.Next()) {
            const QString c = columns.Fields(0).AsString();
            requireIdentifier(c, "Nom de colonne");
            if (counterColumns.contains(c, Qt::CaseInsensitive)) ++counters;
            else unchanged << QStringLiteral("NEW.`%1` <=> OLD.`%1`").arg(c);
        }
        if (counters != counterColumns.size())
            throw std::invalid_argument("Colonne de cumul inconnue dans la table « " + table.toStdString() + " »");
        insertCumul = unchanged.first();
        updateCumul = unchanged.join(QStringLiteral(" AND "));
    }
    const QString row = QStringLiteral(
        "INSERT INTO W_JOURNAL (SEQ, CONNEXION, TABLE_NOM, CLE, CUMUL) "
        "VALUES (NEXTVAL(W_JOURNAL_SEQ), CONNECTION_ID(), '%1', COALESCE(%2, ''), %3)");
    conn.Execute(QStringLiteral("CREATE TRIGGER `jrn_%1_ai` AFTER INSERT ON `%2` FOR EACH ROW %3")
                     .arg(lower, table, row.arg(table, nk, insertCumul)));
    conn.Execute(QStringLiteral("CREATE TRIGGER `jrn_%1_au` AFTER UPDATE ON `%2` FOR EACH ROW BEGIN %3; "
                                "IF NOT (%4 <=> %5) THEN %6; END IF; END")
                     .arg(lower, table, row.arg(table, nk, updateCumul), ok, nk,
                          row.arg(table, ok, QStringLiteral("FALSE"))));
    conn.Execute(QStringLiteral("CREATE TRIGGER `jrn_%1_ad` AFTER DELETE ON `%2` FOR EACH ROW %3")
                     .arg(lower, table, row.arg(table, ok, QStringLiteral("FALSE"))));
}

}  // namespace qor::schema
