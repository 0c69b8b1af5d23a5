#pragma once
#include <QString>
#include <stdexcept>
#include <string>

namespace qor::db {

// An error reported by the server or the client library: its number (1062 duplicate key, 1205 lock
// wait timeout, 1451/1452 foreign keys, 1644 SIGNAL from a trigger...) and its SQLSTATE.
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

// Misuse of a dataset (unknown field or parameter, reading past the end): a programming error.
class DatasetError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

}  // namespace qor::db
