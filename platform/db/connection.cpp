#include "platform/db/connection.h"

#include <QStringList>

#include <mysql.h>
#include <mysqld_error.h>

namespace qor::db {

namespace {

// Strict, explicit: a value that does not fit its column is an error, never a silent truncation.
constexpr const char* kSqlMode =
    "SET SESSION sql_mode='STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,"
    "NO_ENGINE_SUBSTITUTION,NO_AUTO_CREATE_USER'";

}  // namespace

Connection::Connection() = default;

Connection::~Connection() { Close(); }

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
    drainResults();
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
