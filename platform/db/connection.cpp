#include "platform/db/connection.h"

#include <QStringList>
#include <cctype>
#include <iterator>

#include <mysql.h>
#include <mysqld_error.h>

namespace qor::db {

namespace {

// Strict, explicit: a value that does not fit its column is an error, never a silent truncation.
constexpr const char* kSqlMode =
    "SET SESSION sql_mode='STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,"
    "NO_ENGINE_SUBSTITUTION,NO_AUTO_CREATE_USER'";

// Prepared statements kept per connection: enough for every statement of a window's saves, few
// enough for the server's limit over many workstations.
constexpr std::size_t kStatementsKept = 128;

bool startsWithWord(const char*& p, const char* end, const char* word) {
    const char* q = p;
    for (; *word; ++word, ++q)
        if (q == end || std::toupper(static_cast<unsigned char>(*q)) != *word) return false;
    if (q != end && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) return false;
    p = q;
    return true;
}

}  // namespace

StatementCache::~StatementCache() {
    // The connection closes its kept statements while it is open; those left (their connection gone)
    // only free the client's memory.
    for (Entry& e : lru_) mysql_stmt_close(e.second);
}

st_mysql_stmt* StatementCache::Take(const std::string& text) {
    const auto it = byText_.find(text);
    if (it == byText_.end()) return nullptr;
    st_mysql_stmt* stmt = it->second->second;
    lru_.erase(it->second);
    byText_.erase(it);
    return stmt;
}

void StatementCache::SetCapacity(std::size_t capacity) {
    capacity_ = capacity;
    while (lru_.size() > capacity_) closeLeastRecent();
}

void StatementCache::closeLeastRecent() {
    const auto [first, last] = byText_.equal_range(lru_.back().first);
    for (auto it = first; it != last; ++it)
        if (it->second == std::prev(lru_.end())) {
            byText_.erase(it);
            break;
        }
    mysql_stmt_close(lru_.back().second);
    lru_.pop_back();
}

void StatementCache::Give(const std::string& text, st_mysql_stmt* stmt, std::uint64_t session,
                          std::uint64_t epoch) {
    if (session != session_ || epoch != epoch_ || capacity_ == 0) {
        mysql_stmt_close(stmt);
        return;
    }
    // Nothing of its last run is left for the next: no rows, no error, no pending result.
    mysql_stmt_free_result(stmt);
    lru_.emplace_front(text, stmt);
    byText_.emplace(text, lru_.begin());
    while (lru_.size() > capacity_) closeLeastRecent();
}

void StatementCache::Forget(bool closing) {
    for (Entry& e : lru_) mysql_stmt_close(e.second);
    lru_.clear();
    byText_.clear();
    ++epoch_;
    if (closing) ++session_;
}

Connection::Connection() : statements_(std::make_shared<StatementCache>(kStatementsKept)) {}

Connection::~Connection() { Close(); }

void Connection::NoteSessionChange(const char* text, std::size_t size) {
    const char* p = text;
    const char* end = text + size;
    while (p != end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool change = startsWithWord(p, end, "USE");
    if (!change && startsWithWord(p, end, "SET")) {
        while (p != end && std::isspace(static_cast<unsigned char>(*p))) ++p;
        // A statement's own settings and the user's variables leave the session as it was.
        change = !startsWithWord(p, end, "STATEMENT") && !(p != end && *p == '@' && (p + 1 == end || p[1] != '@'));
    }
    if (change) statements_->Forget(false);
}

void Connection::Open(const ConnectionParams& params) {
    Close();
    params_ = params;
    mysql_ = mysql_init(nullptr);
    if (!mysql_) throw DbError(2008, "HY000", "Mémoire insuffisante pour la connexion");
    mysql_optionsv(mysql_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_optionsv(mysql_, MYSQL_OPT_CONNECT_TIMEOUT, &params.connectTimeout);
    unsigned protocol = params.unixSocket.isEmpty() ? MYSQL_PROTOCOL_TCP : MYSQL_PROTOCOL_SOCKET;
    mysql_optionsv(mysql_, MYSQL_OPT_PROTOCOL, &protocol);
    // A socket is reached through the host name "localhost" only.
    const QByteArray host = params.unixSocket.isEmpty() ? params.host.toUtf8() : QByteArray("localhost"), user = params.user.toUtf8(), pass = params.password.toUtf8(),
                     db = params.database.toUtf8(), sock = params.unixSocket.toUtf8();
    // FOUND_ROWS: an UPDATE reports the rows it matched, so that a re-check "still in this state?"
    // does not mistake an unchanged row for a missing one.
    const unsigned long flags = CLIENT_MULTI_RESULTS | CLIENT_FOUND_ROWS;
    if (!mysql_real_connect(mysql_, host.constData(), user.constData(), pass.constData(),
                            db.isEmpty() ? nullptr : db.constData(), params.port,
                            sock.isEmpty() ? nullptr : sock.constData(), flags)) {
        const unsigned code = mysql_errno(mysql_);
        const std::string state = mysql_sqlstate(mysql_), message = mysql_error(mysql_);
        mysql_close(mysql_);
        mysql_ = nullptr;
        RaiseDbError(code, state.c_str(), message.c_str());
    }
    Execute(QString::fromLatin1(kSqlMode));
    Execute(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
    Execute(QStringLiteral("SET SESSION autocommit=1"));
}

void Connection::Close() {
    if (mysql_) {
        statements_->Forget(true);
        mysql_close(mysql_);
        mysql_ = nullptr;
    }
}

bool Connection::Connected() const { return mysql_ != nullptr; }

st_mysql* Connection::Handle() const {
    if (!mysql_) RaiseDbError(2006, "HY000", "La connexion à la base de données n'est pas ouverte");
    return mysql_;
}

void Connection::RaiseLastError() const {
    RaiseDbError(mysql_errno(mysql_), mysql_sqlstate(mysql_), mysql_error(mysql_));
}

void Connection::drainResults() {
    int status = 0;
    do {
        if (MYSQL_RES* res = mysql_store_result(mysql_)) mysql_free_result(res);
        else if (mysql_field_count(mysql_) != 0) RaiseLastError();
        status = mysql_next_result(mysql_);
        if (status > 0) RaiseLastError();
    } while (status == 0);
}

void Connection::Execute(const QString& sql) { ExecuteBytes(sql.toUtf8()); }

void Connection::ExecuteBytes(const QByteArray& s) {
    if (mysql_real_query(Handle(), s.constData(), static_cast<unsigned long>(s.size())) != 0) RaiseLastError();
    NoteSessionChange(s.constData(), static_cast<std::size_t>(s.size()));
    drainResults();
}

QString Connection::QuoteString(const QString& text) {
    const QByteArray in = text.toUtf8();
    std::string out(static_cast<size_t>(in.size()) * 2 + 1, '\0');
    const unsigned long n = mysql_real_escape_string(Handle(), out.data(), in.constData(),
                                                     static_cast<unsigned long>(in.size()));
    out.resize(n);
    return QLatin1Char('\'') + QString::fromStdString(out) + QLatin1Char('\'');
}

void Connection::ExecuteScript(const QString& script) {
    QString delimiter = QStringLiteral(";");
    QString current;
    auto flush = [&] {
        const QString stmt = current.trimmed();
        current.clear();
        if (!stmt.isEmpty()) Execute(stmt);
    };
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString& rawLine : lines) {
        const QString trimmed = rawLine.trimmed();
        if (trimmed.startsWith(QLatin1String("DELIMITER "), Qt::CaseInsensitive)) {
            flush();
            delimiter = trimmed.mid(10).trimmed();
            continue;
        }
        if (current.trimmed().isEmpty() && (trimmed.startsWith(QLatin1String("--")) || trimmed.isEmpty())) continue;
        current += rawLine;
        current += QLatin1Char('\n');
        // A statement ends where a line ends with the delimiter (outside quotes: the files of db/ keep
        // one statement end per line, which keeps this reader simple and predictable).
        if (trimmed.endsWith(delimiter)) {
            current.chop(1);  // newline
            current.chop(delimiter.size());
            flush();
        }
    }
    flush();
}

void Connection::StartTransaction() { Execute(QStringLiteral("START TRANSACTION")); }
void Connection::Commit() { Execute(QStringLiteral("COMMIT")); }
void Connection::Rollback() { Execute(QStringLiteral("ROLLBACK")); }

bool Connection::InTransaction() const {
    if (!mysql_) return false;
    unsigned int status = 0;
    if (mariadb_get_infov(mysql_, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0) return false;
    return (status & SERVER_STATUS_IN_TRANS) != 0;
}

unsigned long Connection::ConnectionId() const { return mysql_thread_id(Handle()); }

std::uint64_t Connection::LastInsertId() const { return mysql_insert_id(Handle()); }

}  // namespace qor::db
