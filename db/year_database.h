#pragma once
// Creates a financial year's database from the files of db/ (tables, routines and triggers,
// reference data, optional demo data) and the application account that works on it.
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/db/connection.h"

namespace qor::schema {

struct CreateOptions {
    bool demo = false;  // also load db/demo/
    // Load db/data/ (the reference rows). Without it the base holds the shape alone: tables, routines,
    // triggers and the journal's triggers, the model a base update compares an older base with.
    bool data = true;
};

// Fails (DbError 1007) when the database already exists.
void CreateYearDatabase(db::Connection& admin, const QString& name, const CreateOptions& options = {});
void DropYearDatabase(db::Connection& admin, const QString& name);
// Drops a base (a name of letters, digits and "_"), waiting while the server still finishes with a
// dropped table's file and removing a trigger file's copy the server left behind. False when the base
// is left as an empty folder the server cannot remove (a load may still go into it); with
// `emptyFolderIsFailure`, that case throws the server's error instead. The tables whose trigger
// files may be left are those the base had triggers on when the drop began, plus `triggeredTables`
// (tables that had triggers here and were moved out of the base since).
bool DropDatabase(db::Connection& admin, const QString& name, bool emptyFolderIsFailure = false,
                  const QStringList& triggeredTables = {});
bool YearDatabaseExists(db::Connection& admin, const QString& name);

// Gives the application account exactly what the programs use on the year's database, and
// nothing else: its rows (SELECT, INSERT, UPDATE, DELETE), its routines (EXECUTE) and temporary
// tables of its own connection (CREATE TEMPORARY TABLES: the tables programs make at run time, the
// liquidation list's market split and the mandating run's pairs, are such). No table, trigger or routine of the base can be
// created, altered or dropped through it, and it holds no server-wide right (no PROCESS: a
// workstation sees in the process list the connections of its own account only, which are those of
// the suite's programs). Whatever the account held before on that base (base, table or routine
// level) or server-wide is revoked first, so the same call brings an existing base's account to
// that shape (base creation, base update, restore). With a password the account is created when
// missing and given that password; without one it must exist and keeps its password.
// Needs an administrator allowed to grant (GRANT OPTION) and to read the `mysql` grant tables.
void GrantApplicationAccount(db::Connection& admin, const QString& database, const QString& user,
                             const QString& host, const std::optional<QString>& password = std::nullopt);
// The rights GrantApplicationAccount grants on the base, in the order SHOW GRANTS lists them.
QStringList ApplicationAccountPrivileges();

// Adds the change-journal triggers of one table (on the connection's current database).
// `counterColumns`: running amounts the server's own triggers move by relative updates
// (column = column + amount) while @qor_journal_cumul is 1. Such an update (or the insert that
// creates the row), changing none of the table's other columns, is journalled as a counter move:
// two counter moves of one row both count, so they never make two commits conflict with each other;
// a user's own change of the row (any column, the counters included) conflicts with either.
void JournalTable(db::Connection& conn, const QString& table, const QStringList& keyColumns,
                  const QStringList& counterColumns = {});

// True for a bare SQL identifier (letters, digits, "_"): names pasted into DDL must be one.
bool IsPlainIdentifier(const QString& name);

// The text of one file of db/ as built into the program (":/db/schema/00_framework.sql" ...).
QStringList ScriptFiles(const QString& folder);
QString ReadScript(const QString& path);

}  // namespace qor::schema
