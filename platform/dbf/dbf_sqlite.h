#pragma once
// The bridge between dBase tables and an in-memory SQLite database: each file named in a statement
// becomes a table of the same fields (record number as rowid), and the changes a statement makes
// to the first table are written back into its records, value by value.
#include <QString>
#include <string_view>
#include <memory>
#include <set>
#include <string>

#include "platform/db/dataset.h"
#include "platform/dbf/dbf_table.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qor::dbf {

class SqliteStatement {
  public:
    SqliteStatement(sqlite3* db, const std::string& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }
    // One step; true while a row is there. SQL errors raise DbfError.
    bool Step();
    void Reset();

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Rows of one table inserted, updated or deleted by a statement (by rowid).
struct TableChanges {
    std::set<long long> changed;  // inserted or updated
    std::set<long long> deleted;
};

class SqliteDatabase {
  public:
    SqliteDatabase();
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;
    sqlite3* get() const { return db_; }
    void Execute(const std::string& sql);

    // Creates the table `sqlName` with the fields of `table` and copies its live records.
    void Load(const DbfTable& table, const QString& sqlName);
    // From now on, records the rows the statements change in `sqlName`.
    void Watch(const QString& sqlName);
    const TableChanges& Changes() const { return changes_; }
    // Writes the watched table's changes into `table` (not yet saved). A value that does not fit
    // its field raises DbfError and `table` must then be dropped.
    void WriteBack(DbfTable& table, const QString& sqlName);

  private:
    sqlite3* db_ = nullptr;
    std::string watched_;
    TableChanges changes_;
    static void updateHook(void* self, int op, const char* database, const char* table, long long rowid);
};

// True when the decimal text comes back the same from the nearest double printed with `decimals`
// decimals: a plain decimal ("." only) of at most 15 significant digits and at most that many decimals.
bool ExactAsDouble(std::string_view text, int decimals);

// The column a result column declared from a dBase field shows as, from its declared type;
// false when the declared type is not one of ours.
bool ColumnFromDeclaredType(const char* declaredType, db::ColumnInfo& column);

}  // namespace qor::dbf
