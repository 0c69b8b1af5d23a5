/*
 * Runs SQL on a connection and fills the dataset with the first result set. SetSQL turns ":name"
 * into "?" and links each marker to a Param. At run time a text without parameters goes out as it
 * is, while one with parameters is prepared, or taken ready from the connection's statement cache,
 * bound and executed. Unprepare hands the statement back to that cache only if its last run
 * reached its end; otherwise it is closed. Both ways read every result the server sends, since the
 * connection accepts no other command before that.
 */
#include "platform/db/query.h"

#include <mysql.h>
#include <mysqld_error.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace qor::db {

namespace {

bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The dataset type of a server column. BIT(1) is a flag, while a wider BIT is an integer. Blobs
// and character columns share the same type codes, and character set 63, the server's binary one,
// tells them apart: BLOB gives Blob, TEXT gives Text. A type not named here is read as text.
FieldType typeOf(const MYSQL_FIELD& f) {
    switch (f.type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_LONGLONG:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_YEAR: return FieldType::Integer;
        case MYSQL_TYPE_BIT: return f.length == 1 ? FieldType::Boolean : FieldType::Integer;
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL: return FieldType::Decimal;
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE: return FieldType::Float;
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE: return FieldType::Date;
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP: return FieldType::DateTime;
        case MYSQL_TYPE_TIME: return FieldType::Time;
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
        case MYSQL_TYPE_BLOB:
        case MYSQL_TYPE_STRING:
        case MYSQL_TYPE_VAR_STRING:
        case MYSQL_TYPE_VARCHAR: return f.charsetnr == 63 ? FieldType::Blob : FieldType::Text;
        default: return FieldType::Text;
    }
}

// Copies what the dataset needs out of the metadata, so the result outlives mysql_free_result. For
// a VARCHAR(50) in utf8mb4 the server reports 200 bytes, and size becomes 50.
std::vector<ColumnInfo> columnsOf(MYSQL_RES* meta) {
    std::vector<ColumnInfo> cols;
    const unsigned n = mysql_num_fields(meta);
    MYSQL_FIELD* fields = mysql_fetch_fields(meta);
    cols.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        ColumnInfo c;
        c.name = QString::fromUtf8(fields[i].name);
        c.type = typeOf(fields[i]);
        // org_table is the real table behind an alias; it is empty for a computed column.
        c.table = QString::fromUtf8(fields[i].org_table ? fields[i].org_table : "");
        c.decimals = static_cast<int>(fields[i].decimals);
        c.autoIncrement = (fields[i].flags & AUTO_INCREMENT_FLAG) != 0;
        // Character columns report bytes (4 per utf8mb4 character).
        c.size = static_cast<int>(fields[i].length / (c.type == FieldType::Text && fields[i].charsetnr != 63 ? 4 : 1));
        cols.push_back(std::move(c));
    }
    return cols;
}

// An invalid time leaves the hour, minute, second and fraction at the zeros set by memset, which
// is how a plain date is sent. The fraction is in microseconds: 250 ms becomes 250000.
void toMysqlTime(const QDate& d, const QTime& t, enum_mysql_timestamp_type kind, MYSQL_TIME& out) {
    std::memset(&out, 0, sizeof out);
    out.year = static_cast<unsigned>(d.year());
    out.month = static_cast<unsigned>(d.month());
    out.day = static_cast<unsigned>(d.day());
    if (t.isValid()) {
        out.hour = static_cast<unsigned>(t.hour());
        out.minute = static_cast<unsigned>(t.minute());
        out.second = static_cast<unsigned>(t.second());
        out.second_part = static_cast<unsigned long>(t.msec()) * 1000;
    }
    out.time_type = kind;
}

// Storage kept alive while a statement runs with its bound parameters.
struct BoundParam {
    long long i = 0;
    double d = 0;
    signed char b = 0;
    QByteArray bytes;
    MYSQL_TIME time{};
    unsigned long length = 0;
    my_bool isNull = 0;
};

}  // namespace

// Must agree with the comparison used by the parameter index: two names that are equal without
// regard to case need the same hash, or a lookup misses the parameter.
std::size_t ParamNameHash::operator()(const QString& name) const {
    // The hash of the case-folded name, as the equality compares: ASCII folded here, any other name
    // through Qt's folding (a few non-ASCII letters fold to ASCII ones: the KELVIN SIGN to "k").
    std::size_t h = 14695981039346656037ULL;
    const auto mix = [&h](char16_t c) { h = (h ^ c) * 1099511628211ULL; };
    for (const QChar c : name) {
        if (c.unicode() >= 0x80) {
            // Starts over: the letters mixed so far were folded one by one, and the whole name
            // must now go through a single folding.
            h = 14695981039346656037ULL;
            for (const QChar f : name.toCaseFolded()) mix(f.unicode());
            return h;
        }
        const char16_t u = c.unicode();
        mix(u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + 32) : u);
    }
    return h;
}

// Scans the text once, copying literals and comments untouched and replacing each parameter by
// "?". Names are listed in marker order, repeats included: "A = :X AND B = ':Y' AND C = :X" gives
// "A = ? AND B = ':Y' AND C = ?" with the names X, X.
ParsedSql ParseParams(const QString& sql) {
    ParsedSql out;
    QString text;
    text.reserve(sql.size());
    const int n = static_cast<int>(sql.size());
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            const int start = i++;
            while (i < n) {
                // A backslash escapes the next character in a quoted text, so \' does not end it.
                // Between backquotes it is an ordinary character.
                if (sql[i] == QLatin1Char('\\') && c != QLatin1Char('`')) {
                    i += 2;
                    continue;
                }
                if (sql[i] == c) {
                    // A doubled quote stands for the quote itself: 'it''s' is one literal.
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            // A backslash as the very last character takes i one past the end, hence the min.
            text += sql.mid(start, std::min(i, n) - start);
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int end = static_cast<int>(sql.indexOf(QLatin1Char('\n'), i));
            const int stop = end < 0 ? n : end;
            text += sql.mid(i, stop - i);
            // The line feed is left for the next turn of the loop, which copies it: without it the
            // comment would run over the following line.
            i = stop;
            continue;
        }
        if (c == QLatin1Char('#')) {
            const int end = static_cast<int>(sql.indexOf(QLatin1Char('\n'), i));
            const int stop = end < 0 ? n : end;
            text += sql.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = static_cast<int>(sql.indexOf(QLatin1String("*/"), i + 2));
            // An unclosed comment runs to the end of the text.
            const int stop = end < 0 ? n : end + 2;
            text += sql.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == QLatin1Char(':')) {
            // ":=" assigns a user variable. Both characters are copied together, so the second
            // colon of "::" cannot start a parameter either.
            if (i + 1 < n && (sql[i + 1] == QLatin1Char(':') || sql[i + 1] == QLatin1Char('='))) {
                text += sql.mid(i, 2);
                i += 2;
                continue;
            }
            int j = i + 1;
            while (j < n && isIdentChar(sql[j])) ++j;
            // A parameter needs at least one name character, and the colon must not follow one: in
            // "a:b" it is copied as plain text.
            if (j > i + 1 && !(i > 0 && isIdentChar(sql[i - 1]))) {
                out.names.push_back(sql.mid(i + 1, j - i - 1));
                text += QLatin1Char('?');
                i = j;
                continue;
            }
        }
        text += c;
        ++i;
    }
    out.text = text.toStdString();
    return out;
}

Query::Query(Connection* connection) : conn_(connection) {}

Query::Query(Connection* connection, const QString& sql) : conn_(connection) { SetSQL(sql); }

Query::~Query() { Unprepare(); }

void Query::SetConnection(Connection* c) {
    Unprepare();
    conn_ = c;
}

void Query::SetSQL(const QString& sql) {
    if (Active()) Close();
    // Before parsed_ changes: Unprepare files the statement in the cache under parsed_.text, and
    // the new text would label it wrongly.
    Unprepare();
    sql_ = sql;
    parsed_ = ParseParams(sql);
    // Keep the values of parameters that survive the change of text.
    std::vector<std::unique_ptr<Param>> old = std::move(params_);
    const auto oldIndex = std::move(index_);
    params_.clear();
    index_.clear();
    positions_.clear();
    positions_.reserve(parsed_.names.size());
    for (const QString& name : parsed_.names) {
        // params_ holds one entry per distinct name and positions_ one per marker. The names A, B,
        // A give two parameters and the positions 0, 1, 0, so a value set once reaches both
        // places.
        const auto [it, added] = index_.try_emplace(name, static_cast<int>(params_.size()));
        if (added) {
            auto p = std::make_unique<Param>(name);
            if (const auto o = oldIndex.find(name); o != oldIndex.end()) p->SetValue(old[static_cast<size_t>(o->second)]->GetValue());
            params_.push_back(std::move(p));
        }
        positions_.push_back(it->second);
    }
}

Param& Query::Params(int index) {
    if (index < 0 || index >= ParamCount()) throw DatasetError("paramètre hors limites");
    return *params_[static_cast<size_t>(index)];
}

Param* Query::FindParam(const QString& name) {
    const auto it = index_.find(name);
    return it == index_.end() ? nullptr : params_[static_cast<size_t>(it->second)].get();
}

Param& Query::ParamByName(const QString& name) {
    if (Param* p = FindParam(name)) return *p;
    throw DatasetError("Paramètre « " + name.toStdString() + " » non trouvé");
}

// Values go to the distinct parameters in order of first appearance, not to the markers. A shorter
// list leaves the remaining parameters as they were.
void Query::SetParams(const std::vector<Value>& values) {
    if (values.size() > params_.size())
        throw DatasetError("Plus de valeurs que de paramètres dans la requête");
    for (size_t i = 0; i < values.size(); ++i) params_[i]->SetValue(values[i]);
}

void Query::Prepare() {
    // A statement lives in the server session that prepared it. If the connection has opened
    // another one since, this handle is useless and must not reach the cache.
    if (stmt_ && conn_ && conn_->Statements()->Session() != stmtSession_) discardStatement();
    // A text without parameters is never prepared: run sends it through runText.
    if (stmt_ || params_.empty()) return;
    if (!conn_) throw DatasetError("Requête sans connexion");
    MYSQL* m = conn_->Handle();
    const std::shared_ptr<StatementCache>& cache = conn_->Statements();
    cache_ = cache;
    // The session and epoch are noted now and given back with the statement in Unprepare, so the
    // cache can compare them with its own.
    stmtSession_ = cache->Session();
    stmtEpoch_ = cache->Epoch();
    stmtComplete_ = false;
    // A statement found in the cache is ready to bind; the round trip of preparing is saved.
    if ((stmt_ = cache->Take(parsed_.text))) return;
    stmt_ = mysql_stmt_init(m);
    if (!stmt_) conn_->RaiseLastError();
    my_bool update = 1;
    // Makes mysql_stmt_store_result compute the longest value of each column, from which
    // fetchStatementResult sizes its buffers.
    mysql_stmt_attr_set(stmt_, STMT_ATTR_UPDATE_MAX_LENGTH, &update);
    if (mysql_stmt_prepare(stmt_, parsed_.text.c_str(), static_cast<unsigned long>(parsed_.text.size())) != 0) {
        const unsigned code = mysql_stmt_errno(stmt_);
        // Copied before mysql_stmt_close, which frees the memory these texts point to.
        const std::string state = mysql_stmt_sqlstate(stmt_), message = mysql_stmt_error(stmt_);
        mysql_stmt_close(stmt_);
        stmt_ = nullptr;
        RaiseDbError(code, state.c_str(), message.c_str());
    }
}

// Gives the statement back to the cache, or closes it when the cache has gone or when the last run
// did not reach its end. Does nothing without a statement, so it may be called at any time.
void Query::Unprepare() {
    if (!stmt_) return;
    st_mysql_stmt* stmt = std::exchange(stmt_, nullptr);
    const std::shared_ptr<StatementCache> cache = cache_.lock();
    if (cache && stmtComplete_) cache->Give(parsed_.text, stmt, stmtSession_, stmtEpoch_);
    else mysql_stmt_close(stmt);
    stmtComplete_ = false;
}

void Query::discardStatement() {
    stmtComplete_ = false;
    // With stmtComplete_ false, Unprepare closes the statement instead of caching it.
    Unprepare();
}

void Query::Open() {
    Close();
    run(true);
    applyHandlers();
}

void Query::Close() {
    Dataset::Close();
}

// Runs the text without keeping a result set: any that comes back is read and dropped. The count
// is that of the last result without columns.
std::int64_t Query::ExecSQL() {
    Close();
    run(false);
    return rowsAffected_;
}

void Query::SetDisplayHandler(const QString& fieldName, std::function<QString(const Field&)> handler) {
    if (Active()) FieldByName(fieldName).SetOnGetText(handler);
    // The handler is kept by name as well, so it can be set before the first Open and holds across
    // later ones.
    for (auto& [n, h] : pendingHandlers_)
        if (n.compare(fieldName, Qt::CaseInsensitive) == 0) {
            h = std::move(handler);
            return;
        }
    pendingHandlers_.emplace_back(fieldName, std::move(handler));
}

void Query::applyHandlers() {
    // A handler whose field is not in this result is passed over and stays pending for a later
    // text.
    for (auto& [n, h] : pendingHandlers_)
        if (Field* f = FindField(n)) f->SetOnGetText(h);
}

void Query::run(bool keepResult) {
    if (!conn_) throw DatasetError("Requête sans connexion");
    if (params_.empty()) {
        runText(keepResult);
        conn_->NoteSessionChange(parsed_.text.data(), parsed_.text.size());
        return;
    }
    for (int attempt = 0;; ++attempt) {
        try {
            // Stays false until the run has read everything, so an exception of any class leaves a
            // statement that Unprepare will close.
            stmtComplete_ = false;
            runPrepared(keepResult);
            stmtComplete_ = true;
            break;
        } catch (const DbError& e) {
            // A statement that failed is never kept: its state on the server is not known.
            discardStatement();
            // Lost with the connection, the kept statements are of no use any more.
            if (e.code() == 2006 || e.code() == 2013) conn_->Statements()->Forget(false);
            // The server asks for the statement to be prepared again (its tables changed under it):
            // once, before anything ran.
            if (e.code() == ER_NEED_REPREPARE && attempt == 0 && !Active()) continue;
            // Reached with the statement already discarded; the next run prepares a new one.
            throw;
        }
    }
    // Reported only after a run that succeeded, as in the branch without parameters above.
    conn_->NoteSessionChange(parsed_.text.data(), parsed_.text.size());
}

void Query::runText(bool keepResult) {
    MYSQL* m = conn_->Handle();
    if (mysql_real_query(m, parsed_.text.c_str(), static_cast<unsigned long>(parsed_.text.size())) != 0)
        conn_->RaiseLastError();
    bool first = true;
    int status = 0;
    do {
        // Brings the whole result to the client at once, so the fill below makes no further
        // exchange with the server.
        MYSQL_RES* res = mysql_store_result(m);
        if (res) {
            // Only the first result set fills the dataset. Later ones, or all of them under
            // ExecSQL, are just freed.
            if (first && keepResult) {
                BeginFill(columnsOf(res));
                const unsigned nf = mysql_num_fields(res);
                while (MYSQL_ROW row = mysql_fetch_row(res)) {
                    // The lengths are needed because a cell may contain zero bytes; the pointer
                    // alone would cut it there.
                    const unsigned long* lengths = mysql_fetch_lengths(res);
                    for (unsigned i = 0; i < nf; ++i) {
                        if (row[i]) AddCell(row[i], lengths[i]);
                        else AddNullCell();
                    }
                    AddRow();
                }
                EndFill();
                first = false;
            }
            mysql_free_result(res);
        } else if (mysql_field_count(m) != 0) {
            // No result although the statement has columns: storing it failed, which is not the
            // same as a statement that returns no rows.
            conn_->RaiseLastError();
        } else {
            rowsAffected_ = static_cast<std::int64_t>(mysql_affected_rows(m));
            lastInsertId_ = mysql_insert_id(m);
        }
        // 0 means another result follows, -1 that there is none, and a positive value that the
        // next statement failed.
        status = mysql_next_result(m);
        if (status > 0) conn_->RaiseLastError();
    } while (status == 0);
    // Open on a statement that returns no result set still leaves an open dataset, with no columns
    // and no rows.
    if (keepResult && !Active()) {
        BeginFill({});
        EndFill();
    }
}

void Query::runPrepared(bool keepResult) {
    Prepare();
    const size_t n = positions_.size();
    std::vector<MYSQL_BIND> binds(n);
    // The binds point into these elements, so the vector gets its full size now and must not grow
    // before the execution: a reallocation would leave the pointers dangling.
    std::vector<BoundParam> store(n);
    // The client library reads members that are not set below, and they must be zero.
    std::memset(binds.data(), 0, n * sizeof(MYSQL_BIND));
    for (size_t k = 0; k < n; ++k) {
        const Value& v = params_[static_cast<size_t>(positions_[k])]->GetValue();
        MYSQL_BIND& b = binds[k];
        BoundParam& s = store[k];
        if (v.isNull()) {
            b.buffer_type = MYSQL_TYPE_NULL;
            s.isNull = 1;
            b.is_null = &s.isNull;
        } else if (auto i = v.get<std::int64_t>()) {
            s.i = *i;
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &s.i;
        } else if (auto d = v.get<double>()) {
            s.d = *d;
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &s.d;
        } else if (auto c = v.get<Currency>()) {
            // An amount is sent as its decimal text, so it never goes through a double.
            s.bytes = QByteArray::fromStdString(c->toSqlText());
            b.buffer_type = MYSQL_TYPE_NEWDECIMAL;
        } else if (auto str = v.get<QString>()) {
            s.bytes = str->toUtf8();
            b.buffer_type = MYSQL_TYPE_STRING;
        } else if (auto date = v.get<QDate>()) {
            toMysqlTime(*date, QTime(), MYSQL_TIMESTAMP_DATE, s.time);
            b.buffer_type = MYSQL_TYPE_DATE;
            b.buffer = &s.time;
        } else if (auto dt = v.get<QDateTime>()) {
            toMysqlTime(dt->date(), dt->time(), MYSQL_TIMESTAMP_DATETIME, s.time);
            b.buffer_type = MYSQL_TYPE_DATETIME;
            b.buffer = &s.time;
        } else if (auto bytes = v.get<QByteArray>()) {
            s.bytes = *bytes;
            b.buffer_type = MYSQL_TYPE_BLOB;
        } else if (auto flag = v.get<bool>()) {
            s.b = *flag ? 1 : 0;
            b.buffer_type = MYSQL_TYPE_TINY;
            b.buffer = &s.b;
        }
        // These three types share the byte buffer and need an explicit length. A text of 3
        // characters with one accented letter is 4 bytes in UTF-8, and the length counts bytes.
        if (b.buffer_type == MYSQL_TYPE_STRING || b.buffer_type == MYSQL_TYPE_BLOB ||
            b.buffer_type == MYSQL_TYPE_NEWDECIMAL) {
            s.length = static_cast<unsigned long>(s.bytes.size());
            b.buffer = s.bytes.data();
            b.buffer_length = s.length;
            b.length = &s.length;
        }
    }
    if (n > 0 && mysql_stmt_bind_param(stmt_, binds.data()) != 0)
        RaiseDbError(mysql_stmt_errno(stmt_), mysql_stmt_sqlstate(stmt_), mysql_stmt_error(stmt_));
    if (mysql_stmt_execute(stmt_) != 0)
        RaiseDbError(mysql_stmt_errno(stmt_), mysql_stmt_sqlstate(stmt_), mysql_stmt_error(stmt_));
    // A CALL sends its result sets and then a final status without columns, hence the loop even
    // for a single SELECT inside the procedure.
    bool first = true;
    int status = 0;
    do {
        if (mysql_stmt_field_count(stmt_) > 0) {
            if (first && keepResult) {
                fetchStatementResult();
                first = false;
            } else {
                mysql_stmt_store_result(stmt_);
                mysql_stmt_free_result(stmt_);
            }
        } else {
            rowsAffected_ = static_cast<std::int64_t>(mysql_stmt_affected_rows(stmt_));
            lastInsertId_ = mysql_stmt_insert_id(stmt_);
        }
        status = mysql_stmt_next_result(stmt_);
        if (status > 0) RaiseDbError(mysql_stmt_errno(stmt_), mysql_stmt_sqlstate(stmt_), mysql_stmt_error(stmt_));
    } while (status == 0);
    if (keepResult && !Active()) {
        BeginFill({});
        EndFill();
    }
}

// Stores the result, binds one text buffer per column and copies the rows into the dataset. An
// error raised on the way leaves the cleanup to run, which discards the statement.
void Query::fetchStatementResult() {
    // Must come before the metadata is read: storing the result is what fills in max_length.
    if (mysql_stmt_store_result(stmt_) != 0)
        RaiseDbError(mysql_stmt_errno(stmt_), mysql_stmt_sqlstate(stmt_), mysql_stmt_error(stmt_));
    MYSQL_RES* meta = mysql_stmt_result_metadata(stmt_);
    if (!meta) RaiseDbError(mysql_stmt_errno(stmt_), mysql_stmt_sqlstate(stmt_), mysql_stmt_error(stmt_));
    std::vector<ColumnInfo> cols = columnsOf(meta);
    const unsigned nf = mysql_num_fields(meta);
    MYSQL_FIELD* fields = mysql_fetch_fields(meta);
    std::vector<MYSQL_BIND> binds(nf);
    std::memset(binds.data(), 0, nf * sizeof(MYSQL_BIND));
    std::vector<std::vector<char>> buffers(nf);
    std::vector<unsigned long> lengths(nf);
    std::vector<my_bool> nulls(nf), errors(nf);
    for (unsigned i = 0; i < nf; ++i) {
        // Every column comes back as text: the client library converts numbers and dates, and the
        // dataset reads them exactly (decimals never pass through a double).
        const unsigned long size = std::max<unsigned long>(fields[i].max_length, 64) + 1;
        // Between 65 bytes and 1 MiB: a longest value of 10 bytes gets 65, one of 3,000,000 gets
        // 1,048,576. The floor leaves room for numbers and dates turned into text; the cap keeps
        // one huge cell from fixing the buffer size, and longer cells are fetched separately
        // below.
        buffers[i].resize(std::min<unsigned long>(size, 1 << 20));
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        binds[i].buffer = buffers[i].data();
        binds[i].buffer_length = static_cast<unsigned long>(buffers[i].size());
        // After each fetch this holds the full length of the value, even when the buffer took only
        // part of it; the test on the length below relies on that.
        binds[i].length = &lengths[i];
        binds[i].is_null = &nulls[i];
        binds[i].error = &errors[i];
    }
    // The column names and sizes have been copied by now; fields is not valid beyond this line.
    mysql_free_result(meta);
    if (mysql_stmt_bind_result(stmt_, binds.data()) != 0)
        RaiseDbError(mysql_stmt_errno(stmt_), mysql_stmt_sqlstate(stmt_), mysql_stmt_error(stmt_));
    BeginFill(std::move(cols));
    for (;;) {
        const int r = mysql_stmt_fetch(stmt_);
        if (r == MYSQL_NO_DATA) break;
        // Only 1 is an error. A truncated row has its own return code and goes on to the cells,
        // where the length shows which one was cut.
        if (r == 1) RaiseDbError(mysql_stmt_errno(stmt_), mysql_stmt_sqlstate(stmt_), mysql_stmt_error(stmt_));
        for (unsigned i = 0; i < nf; ++i) {
            if (nulls[i]) {
                AddNullCell();
            } else if (lengths[i] > binds[i].buffer_length) {
                // Longer than the buffer: fetch this cell again whole.
                std::vector<char> big(lengths[i]);
                MYSQL_BIND one;
                std::memset(&one, 0, sizeof one);
                unsigned long len = 0;
                one.buffer_type = MYSQL_TYPE_STRING;
                one.buffer = big.data();
                one.buffer_length = static_cast<unsigned long>(big.size());
                one.length = &len;
                // Offset 0 reads the value again from its start, so big receives all of it and not
                // just the missing end.
                if (mysql_stmt_fetch_column(stmt_, &one, i, 0) != 0)
                    RaiseDbError(mysql_stmt_errno(stmt_), mysql_stmt_sqlstate(stmt_), mysql_stmt_error(stmt_));
                AddCell(big.data(), len);
            } else {
                AddCell(buffers[i].data(), lengths[i]);
            }
        }
        AddRow();
    }
    EndFill();
    // Releases the stored rows, so that runPrepared can move to the next result and the statement
    // can be executed again.
    mysql_stmt_free_result(stmt_);
}

// Calls the routine with one parameter per argument and opens its first result set. Three
// arguments give "CALL NAME(:p0,:p1,:p2)", prepared as "CALL NAME(?,?,?)"; with none, the text has
// no parameters and is sent directly.
void StoredProc::ExecProc(const std::vector<Value>& args) {
    // The name comes from the code, never from input; still, only a bare routine name is accepted.
    if (name_.isEmpty() || !std::all_of(name_.begin(), name_.end(), isIdentChar))
        throw DatasetError("Nom de procédure stockée invalide : " + name_.toStdString());
    QString sql = QStringLiteral("CALL ") + name_ + QLatin1Char('(');
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) sql += QLatin1Char(',');
        sql += QStringLiteral(":p%1").arg(i);
    }
    sql += QLatin1Char(')');
    query_.SetSQL(sql);
    // The generated names are all different and appear in argument order, so the parameter at
    // index i is argument i.
    query_.SetParams(args);
    query_.Open();
}

}  // namespace qor::db
