#pragma once
// The program's connection to the year's MariaDB database: utf8mb4, repeatable read, autocommit on
// with explicit transactions, and an explicit strict sql_mode.
#include <QByteArray>
#include <QString>
#include <memory>

#include "platform/db/db_error.h"

struct st_mysql;

namespace qor::db {

struct ConnectionParams {
    QString host = QStringLiteral("127.0.0.1");
    unsigned port = 3306;
    QString user;
    QString password;  // never logged
    QString database;
    QString unixSocket;        // used instead of TCP when set
    unsigned connectTimeout = 10;  // seconds
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the connection; DbError carries the server's number (1045 refused account, 1049 unknown
    // database, 2002/2003 no server...).
    void Open(const ConnectionParams& params);
    void Close();
    bool Connected() const;
    const ConnectionParams& Params() const { return params_; }
    // The server name the programs were configured with (the protocol is off for "localhost").
    QString Server() const { return params_.host; }

    // A statement without parameters and without result (results, if any, are discarded).
    void Execute(const QString& sql);
    // The same, for a statement already encoded in the session's character_set_client (a stored
    // object made again in the latin1 it was first made in).
    void ExecuteBytes(const QByteArray& sql);
    // A script of several statements separated by ";" — "DELIMITER xx" lines change the separator,
    // as in the files of db/. Comments are skipped.
    void ExecuteScript(const QString& script);

    void StartTransaction();
    void Commit();
    void Rollback();
    // True while an explicit transaction is open, as the server reports it.
    bool InTransaction() const;

    unsigned long ConnectionId() const;
    std::uint64_t LastInsertId() const;

    st_mysql* Handle() const;
    // Raises the DbError of the last failure on this connection.
    [[noreturn]] void RaiseLastError() const;

private:
    st_mysql* mysql_ = nullptr;
    ConnectionParams params_;
    void drainResults();
};

}  // namespace qor::db
