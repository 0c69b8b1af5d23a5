#pragma once
#include <QString>
#include <stdexcept>
#include <string>

namespace qor::db {

// An error reported by the server or the client library: its number and its SQLSTATE. Every error the
// dataset layer raises goes through RaiseDbError, which picks the class below that callers catch
// (the table in db_error.cpp), so no caller above this layer tests an error number.
class DbError : public std::runtime_error {
public:
    DbError(unsigned code, std::string sqlState, const std::string& message)
        : std::runtime_error(message), code_(code), sqlState_(std::move(sqlState)) {}
    unsigned code() const { return code_; }
    const std::string& sqlState() const { return sqlState_; }
    QString text() const { return QString::fromUtf8(what()); }

private:
    unsigned code_;
    std::string sqlState_;
};

// 1062, 1586: a row with the same unique key exists already.
class DbDuplicateKey : public DbError {
public:
    using DbError::DbError;
};
// 1451, 1452: a foreign key refuses the change (a row still refers to this one, or the row referred
// to does not exist).
class DbForeignKey : public DbError {
public:
    using DbError::DbError;
};
// The server refused a value for a column whatever the moment: too long for it (1406), null where it
// may not be (1048), out of its range (1264), truncated or not of its type (1265, 1366, 1292), or
// against a check constraint (4025). Another attempt with the same value meets the same refusal.
class DbValueRefused : public DbError {
public:
    using DbError::DbError;
};
// Another transaction holds what this one needs: the waits the user can retry. 1205 lock wait
// time-out, 1213 deadlock (the server rolled the whole transaction back).
class DbConflict : public DbError {
public:
    using DbError::DbError;
};
class DbLockTimeout : public DbConflict {
public:
    using DbConflict::DbConflict;
};
class DbDeadlock : public DbConflict {
public:
    using DbConflict::DbConflict;
};
// A business rule of the server refused the change (a trigger's SIGNAL SQLSTATE '45000'): the text is
// the rule's own message, the server's wrapping stripped.
class DbRuleRefusal : public DbError {
public:
    using DbError::DbError;
};
// The connection is gone (2006 server has gone away, 2013 lost during a query, 2055, 5013/5014 the
// client's network read or write failed, 1927 the session was killed, 1053 the server is stopping):
// the transaction in progress is lost with it.
class DbConnectionLost : public DbError {
public:
    using DbError::DbError;
};

// Raises the class of the table for this server error (DbError when the number is not in it).
[[noreturn]] void RaiseDbError(unsigned code, const char* sqlState, const char* message);

// Removes the wrapping a business rule's message gets from the server:
// "#HY000Incorrect integer value: '$*$" before it and "$*$' for column 'F' at row " + row number after.
// A text without the first marker is returned unchanged.
QString StripRuleWrapping(const QString& text);

// Misuse of a dataset (unknown field or parameter, reading past the end): a programming error.
class DatasetError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

}  // namespace qor::db
