#pragma once
// A statement on the connection with ":name" parameters, always bound on the server (never pasted
// into the text). SELECT-like statements are opened into the in-memory Dataset; others are executed.
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/value.h"

struct st_mysql_stmt;

namespace qor::db {

class Param {
public:
    explicit Param(QString name) : name_(std::move(name)) {}
    const QString& Name() const { return name_; }
    void SetValue(const Value& v) { value_ = v; }
    const Value& GetValue() const { return value_; }
    void Clear() { value_ = Value(); }
    void SetAsString(const QString& v) { value_ = v; }
    void SetAsInteger(std::int64_t v) { value_ = Value(static_cast<long long>(v)); }
    void SetAsFloat(double v) { value_ = v; }
    void SetAsCurrency(Currency v) { value_ = v; }
    void SetAsDate(QDate v) { value_ = v; }
    void SetAsDateTime(const QDateTime& v) { value_ = v; }
    void SetAsBoolean(bool v) { value_ = v; }
    void SetAsBytes(const QByteArray& v) { value_ = v; }
    bool IsNull() const { return value_.isNull(); }

private:
    QString name_;
    Value value_;
};

// Splits ":name" parameters out of a statement: the text with "?" in their place and the names in
// order. Quotes, backticks, comments, "::" and ":=" are left alone.
struct ParsedSql {
    std::string text;
    std::vector<QString> names;
};
ParsedSql ParseParams(const QString& sql);

// Hash and equality of parameter names as the queries compare them: without case.
struct ParamNameHash {
    std::size_t operator()(const QString& name) const;
};
struct ParamNameEqual {
    bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) == 0; }
};

class Query : public Dataset {
public:
    explicit Query(Connection* connection = nullptr);
    Query(Connection* connection, const QString& sql);
    ~Query() override;

    void SetConnection(Connection* c);
    Connection* GetConnection() const { return conn_; }
    void SetSQL(const QString& sql);
    const QString& SQL() const { return sql_; }

    int ParamCount() const { return static_cast<int>(params_.size()); }
    Param& Params(int index);
    Param& ParamByName(const QString& name);
    Param* FindParam(const QString& name);
    // Assigns the values to the parameters by position, first value to the first parameter.
    void SetParams(const std::vector<Value>& values);

    // Prepares the statement, or takes one already prepared from this text out of the connection's
    // kept statements; a statement prepared before the connection was opened again is prepared anew.
    void Prepare();
    bool Prepared() const { return stmt_ != nullptr; }
    // Lets the statement go: kept by the connection for the next query of this text when its last run
    // ended complete, closed otherwise.
    void Unprepare();

    // Runs the statement and keeps its first result set (a CALL's too).
    void Open();
    void Close() override;
    // Runs the statement; returns the rows it affected (matched rows for an UPDATE).
    std::int64_t ExecSQL();
    std::int64_t RowsAffected() const { return rowsAffected_; }
    std::uint64_t LastInsertId() const { return lastInsertId_; }

    void SetDisplayHandler(const QString& fieldName, std::function<QString(const Field&)> handler);

private:
    Connection* conn_;
    QString sql_;
    ParsedSql parsed_;
    std::vector<std::unique_ptr<Param>> params_;       // distinct names
    // Each distinct name's place in params_, made with the text: a multi-row insert binds thousands
    // of names, each found at once.
    std::unordered_map<QString, int, ParamNameHash, ParamNameEqual> index_;
    std::vector<int> positions_;                       // param index of each "?"
    st_mysql_stmt* stmt_ = nullptr;
    // Where stmt_ goes back when the query lets it go, and the session and epoch it was prepared in.
    std::weak_ptr<StatementCache> cache_;
    std::uint64_t stmtSession_ = 0, stmtEpoch_ = 0;
    bool stmtComplete_ = false;  // its last run ended without error, every result read
    std::int64_t rowsAffected_ = 0;
    std::uint64_t lastInsertId_ = 0;
    std::vector<std::pair<QString, std::function<QString(const Field&)>>> pendingHandlers_;

    void run(bool keepResult);
    void runText(bool keepResult);
    void runPrepared(bool keepResult);
    void discardStatement();
    void fetchStatementResult();
    void applyHandlers();
};

// A stored procedure called by name, for the server routines of the transaction protocol.
class StoredProc {
public:
    explicit StoredProc(Connection* connection) : query_(connection) {}
    void SetProcName(const QString& name) { name_ = name; }
    // Calls the procedure with the given arguments (bound); keeps the first result set, if any.
    void ExecProc(const std::vector<Value>& args = {});
    Query& Result() { return query_; }

private:
    Query query_;
    QString name_;
};

}  // namespace qor::db
