#pragma once
// The program's connection to the year's MariaDB database: utf8mb4, repeatable read, autocommit on
// with explicit transactions, and an explicit strict sql_mode.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/db/db_error.h"

struct st_mysql;
struct st_mysql_stmt;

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

// The prepared statements of one connection that no query holds, kept for the next query of the
// same text (the text sent to the server, placeholders in place) so that it runs without preparing
// again. A query takes a statement out while it holds it: two queries never share one, however they
// nest. At most `capacity` are kept, the least recently used closed first. `Session` changes when the
// connection closes (its statements are gone with it: a query holding one prepares again);
// `Epoch` changes besides when the session's context changes (default database, modes): statements
// still held are then closed when given back, never kept.
class StatementCache {
public:
    explicit StatementCache(std::size_t capacity) : capacity_(capacity) {}
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // A statement prepared from this text, now the caller's; null when none is kept.
    st_mysql_stmt* Take(const std::string& text);
    // Gives back a statement taken or prepared in (session, epoch) whose last run ended complete:
    // kept when both are still current (beside others of the same text, left by nested uses), closed
    // otherwise.
    void Give(const std::string& text, st_mysql_stmt* stmt, std::uint64_t session, std::uint64_t epoch);
    // Closes every kept statement and starts a new epoch (a new session too when `closing`).
    void Forget(bool closing);
    std::uint64_t Session() const { return session_; }
    std::uint64_t Epoch() const { return epoch_; }
    std::size_t Size() const { return lru_.size(); }
    std::size_t Capacity() const { return capacity_; }
    // At most this many kept from now on (0: every statement closed after its query, as a measure
    // of what keeping them saves).
    void SetCapacity(std::size_t capacity);

private:
    using Entry = std::pair<std::string, st_mysql_stmt*>;
    std::list<Entry> lru_;  // most recently given back first
    std::unordered_multimap<std::string, std::list<Entry>::iterator> byText_;
    std::size_t capacity_;
    std::uint64_t session_ = 1, epoch_ = 1;
    void closeLeastRecent();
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
    // A string literal for a statement that takes no bound parameter (CREATE USER ... IDENTIFIED BY):
    // quoted and escaped by the client library for this connection's character set.
    QString QuoteString(const QString& text);

    void StartTransaction();
    void Commit();
    void Rollback();
    // True while an explicit transaction is open, as the server reports it.
    bool InTransaction() const;

    unsigned long ConnectionId() const;
    std::uint64_t LastInsertId() const;

    st_mysql* Handle() const;
    // The prepared statements kept for reuse on this connection (shared with the queries that hold
    // one, which may outlive the connection).
    const std::shared_ptr<StatementCache>& Statements() const { return statements_; }
    // Called with each statement's text after it ran: one that changes what a statement means when
    // prepared (USE, SET of the session's modes, names or variables) makes the kept ones go.
    void NoteSessionChange(const char* text, std::size_t size);

    // Raises the DbError of the last failure on this connection.
    [[noreturn]] void RaiseLastError() const;

private:
    st_mysql* mysql_ = nullptr;
    ConnectionParams params_;
    std::shared_ptr<StatementCache> statements_;
    void drainResults();
};

}  // namespace qor::db
