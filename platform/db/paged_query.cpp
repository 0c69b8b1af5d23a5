/*
 * Reads a sorted SELECT in pages by wrapping it as a derived table and adding a condition, an
 * order and a limit around it. Open runs first_ and copies its rows into the dataset; FetchMore
 * takes the key of the last row held, binds it into after_ and appends what comes back. complete_
 * ends the paging, and a NULL in the key switches to reading by offset. Both kept statements embed
 * the select, the order and the page size, so a change to one of those, or to the connection,
 * drops them and ensureStatements builds them again at the next use.
 */
#include "platform/db/paged_query.h"

#include <algorithm>

namespace qor::db {

namespace {

// Order columns and located fields are pasted into the statement's text: only bare column names of
// the query's own result are accepted (they come from the code, never from input).
QString quoted(const QString& column) {
    // all_of is true on an empty name, hence the separate test. A backquote cannot pass, so the
    // name needs no escaping inside the ones added below; T.ID is refused for its dot.
    const bool bare = !column.isEmpty() && std::all_of(column.begin(), column.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_');
    });
    if (!bare) throw DatasetError("Nom de colonne invalide pour une liste paginée : " + column.toStdString());
    return QLatin1Char('`') + column + QLatin1Char('`');
}

QString keyParam(const QString& prefix, std::size_t i) {
    return QLatin1Char(':') + prefix + QString::number(i);
}

// LIMIT and OFFSET are our own counts, written as numbers.
QString limit(std::int64_t rows, std::int64_t offset = 0) {
    // The leading blank lets the result be appended as it is: limit(200, 400) gives " LIMIT 200
    // OFFSET 400" and limit(200) just " LIMIT 200".
    QString s = QStringLiteral(" LIMIT ") + QString::number(rows);
    if (offset > 0) s += QStringLiteral(" OFFSET ") + QString::number(offset);
    return s;
}

// The server takes an OFFSET only behind a LIMIT, so reading from a position to the end needs this
// largest 64-bit count.
constexpr std::int64_t kNoLimit = 0x7fffffffffffffffLL;

}  // namespace

PagedQuery::PagedQuery(Connection* connection) : conn_(connection) {}

PagedQuery::~PagedQuery() {
    // The listener holds a pointer to this query and must drop it before the object goes.
    if (listener_) listener_->QueryGone();
}

void PagedQuery::SetConnection(Connection* c) {
    Close();
    conn_ = c;
    // Both statements were built on the former connection and cannot follow the change.
    first_.reset();
    after_.reset();
}

void PagedQuery::SetSQL(const QString& select, std::vector<OrderKey> order) {
    if (order.empty()) throw DatasetError("Une liste paginée demande un ordre de lecture");
    // Called for its check alone: a bad name throws here, while the former query is still whole.
    for (const OrderKey& k : order) quoted(k.column);
    const bool sameOrder = std::equal(order.begin(), order.end(), order_.begin(), order_.end(),
                                      [](const OrderKey& a, const OrderKey& b) {
                                          return a.column == b.column && a.descending == b.descending;
                                      });
    // Nothing is closed on this path: the rows held stay in place until the next Open.
    if (select == select_ && sameOrder) return;  // a re-read keeps its prepared statements
    Close();
    select_ = select;
    order_ = std::move(order);
    first_.reset();
    after_.reset();
    std::vector<std::unique_ptr<Param>> old = std::move(params_);
    params_.clear();
    for (const QString& name : ParseParams(select).names) {
        // A name that occurs several times in the text, in whatever case, gets a single Param.
        if (FindParam(name)) continue;
        auto p = std::make_unique<Param>(name);
        for (auto& o : old)
            if (o->Name().compare(name, Qt::CaseInsensitive) == 0) p->SetValue(o->GetValue());
        params_.push_back(std::move(p));
    }
}

Param* PagedQuery::FindParam(const QString& name) {
    for (auto& p : params_)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0) return p.get();
    return nullptr;
}

Param& PagedQuery::ParamByName(const QString& name) {
    if (Param* p = FindParam(name)) return *p;
    throw DatasetError("Paramètre « " + name.toStdString() + " » non trouvé");
}

void PagedQuery::SetPageSize(int rows) {
    // At least one row a page: with zero, a page could never come back short and complete_ would
    // stay false. The limit is part of both statements' text, so they are dropped as well.
    pageSize_ = std::max(1, rows);
    first_.reset();
    after_.reset();
}

QString PagedQuery::orderBy() const {
    QString s = QStringLiteral(" ORDER BY ");
    for (std::size_t i = 0; i < order_.size(); ++i) {
        if (i) s += QStringLiteral(", ");
        s += quoted(order_[i].column);
        if (order_[i].descending) s += QStringLiteral(" DESC");
    }
    return s;
}

// The line breaks around select_ matter when it ends with a "--" comment: without the second one,
// the closing parenthesis would be swallowed by that comment.
QString PagedQuery::wrapped(const QString& where, const QString& tail) const {
    // A plain derived table is merged into the outer statement by the server, so the outer order and
    // conditions reach the indexes of the tables underneath.
    QString s = QStringLiteral("SELECT * FROM (\n") + select_ + QStringLiteral("\n) AS qor_paged");
    if (!where.isEmpty()) s += QStringLiteral(" WHERE ") + where;
    return s + orderBy() + tail;
}

// Rows after the key: k0 > v0 OR (k0 = v0 AND k1 > v1) OR ..., each comparison turned for a
// descending column. The leading "k0 >= v0" lets the server start its index range there.
QString PagedQuery::afterCondition(const QString& prefix) const {
    // The server puts NULLs first in an ascending order and last in a descending one: after a value,
    // a descending column's NULLs still come.
    const auto after = [](const OrderKey& k, bool strict, const QString& param) {
        const QString c = quoted(k.column);
        if (!k.descending) return c + QString::fromLatin1(strict ? " > " : " >= ") + param;
        return QLatin1Char('(') + c + QString::fromLatin1(strict ? " < " : " <= ") + param + QStringLiteral(" OR ") + c +
               QStringLiteral(" IS NULL)");
    };
    QString any;
    // Traced for an order of D descending then ID, prefix qor_a: the terms are "D < :qor_a0 OR D
    // IS NULL", then "D = :qor_a0 AND ID > :qor_a1". The same parameter name comes back in several
    // places; Query gives it one Param, so bindKey sets it once.
    for (std::size_t i = 0; i < order_.size(); ++i) {
        QString term;
        for (std::size_t j = 0; j < i; ++j) term += quoted(order_[j].column) + QStringLiteral(" = ") + keyParam(prefix, j) + QStringLiteral(" AND ");
        term += after(order_[i], true, keyParam(prefix, i));
        any += (i ? QStringLiteral(" OR (") : QStringLiteral("(")) + term + QLatin1Char(')');
    }
    return after(order_[0], false, keyParam(prefix, 0)) + QStringLiteral(" AND (") + any + QLatin1Char(')');
}

// Rows up to and including the key: the mirror of afterCondition, plus the key's own row.
QString PagedQuery::throughCondition(const QString& prefix) const {
    const auto op = [](const OrderKey& k, bool strict) {
        return QString::fromLatin1(k.descending ? (strict ? " > " : " >= ") : (strict ? " < " : " <= "));
    };
    QString any;
    QString equal;
    for (std::size_t i = 0; i < order_.size(); ++i) {
        any += (i ? QStringLiteral(" OR (") : QStringLiteral("(")) + equal + quoted(order_[i].column) +
               op(order_[i], true) + keyParam(prefix, i) + QLatin1Char(')');
        equal += quoted(order_[i].column) + QStringLiteral(" = ") + keyParam(prefix, i) + QStringLiteral(" AND ");
    }
    // Drops the last " AND ", five characters, so that equal becomes the test for the key's own
    // row.
    equal.chop(5);
    return quoted(order_[0].column) + op(order_[0], false) + keyParam(prefix, 0) + QStringLiteral(" AND (") + any +
           QStringLiteral(" OR (") + equal + QStringLiteral("))");
}

// Building a Query only parses its text. The server sees after_ when a second page is first asked
// for, so a list that fits in one page never prepares it.
void PagedQuery::ensureStatements() {
    if (!conn_) throw DatasetError("Requête sans connexion");
    if (!first_) first_ = std::make_unique<Query>(conn_, wrapped(QString(), limit(pageSize_)));
    if (!after_)
        after_ = std::make_unique<Query>(conn_, wrapped(afterCondition(QStringLiteral("qor_a")), limit(pageSize_)));
}

void PagedQuery::bindUser(Query& q) const {
    // Copied again before each run, so a value changed between two pages takes effect from the
    // next page; keep the values unchanged until paging ends if all pages must belong to one
    // result.
    for (const auto& p : params_)
        if (Param* target = q.FindParam(p->Name())) target->SetValue(p->GetValue());
}

void PagedQuery::bindKey(Query& q, const QString& prefix, const std::vector<Value>& key) {
    for (std::size_t i = 0; i < key.size(); ++i) q.ParamByName(prefix + QString::number(i)).SetValue(key[i]);
}

// FindField is used without a null test: Open has already refused a result that lacks one of the
// order columns.
std::vector<Value> PagedQuery::keyOfRow(int row) const {
    std::vector<Value> key;
    for (const OrderKey& k : order_) {
        const Field* f = const_cast<PagedQuery*>(this)->FindField(k.column);
        key.push_back(Value::fromVariant(CellValue(row, f->Index())));
    }
    return key;
}

bool PagedQuery::hasNull(const std::vector<Value>& key) {
    return std::any_of(key.begin(), key.end(), [](const Value& v) { return v.isNull(); });
}

std::vector<Value> PagedQuery::CurrentKey() const {
    if (!Active() || IsEmpty()) return {};
    return keyOfRow(GetBookmark());
}

void PagedQuery::Open() {
    ensureStatements();
    // From here each way out must call ResetDone once, the catch block included, or the listener
    // stays in the middle of a reset. Dataset::Close is called directly because this class's Close
    // would announce a reset of its own.
    if (listener_) listener_->AboutToReset();
    try {
        Dataset::Close();
        bindUser(*first_);
        first_->Open();
        for (const OrderKey& k : order_)
            if (!first_->FindField(k.column))
                throw DatasetError("Colonne d'ordre « " + k.column.toStdString() + " » absente de la requête");
        BeginFill(first_->Columns());
        const int n = copyRows(*first_);
        EndFill();
        first_->Close();
        rowsFetched_ += n;
        // A full page proves nothing about what follows: with 200 rows in all and pages of 200,
        // this stays false, and the next FetchMore reads 0 rows and ends the paging.
        complete_ = n < pageSize_;
        for (auto& [name, handler] : handlers_)
            if (Field* f = FindField(name)) f->SetOnGetText(handler);
    } catch (...) {
        // Whatever was filled before the failure is dropped, and complete_ stops any further
        // fetch.
        Dataset::Close();
        complete_ = true;
        if (listener_) listener_->ResetDone();
        throw;
    }
    if (listener_) listener_->ResetDone();
}

void PagedQuery::Close() {
    if (!Active()) return;
    if (listener_) listener_->AboutToReset();
    Dataset::Close();
    complete_ = true;
    if (listener_) listener_->ResetDone();
}

int PagedQuery::copyRows(Query& q) {
    const int n = q.RecordCount();
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < q.FieldCount(); ++c) {
            if (q.CellIsNull(r, c)) {
                AddNullCell();
            } else {
                // The cell travels as UTF-8 text, the form in which Query itself fills a dataset,
                // and a null is kept apart from an empty text.
                const QByteArray b = q.CellText(r, c).toUtf8();
                AddCell(b.constData(), static_cast<std::size_t>(b.size()));
            }
        }
        AddRow();
    }
    return n;
}

int PagedQuery::append(Query& q) {
    const int n = q.RecordCount();
    // The listener hears nothing of an empty page: there is no valid range of rows to announce.
    if (n == 0) {
        q.Close();
        return 0;
    }
    const int first = RecordCount();
    const bool wasEmpty = IsEmpty();
    // The range is inclusive and given before the rows go in: 200 rows held and 50 arriving are
    // announced as 200 to 249.
    if (listener_) listener_->AboutToAppend(first, first + n - 1);
    copyRows(q);
    if (wasEmpty) First();
    rowsFetched_ += n;
    q.Close();
    if (listener_) listener_->AppendDone();
    return n;
}

int PagedQuery::fetchByPosition(int rows) {
    // The offset is the number of rows held, so it changes with each page and the text with it;
    // that is why this statement is a local one. A negative count means no limit.
    Query q(conn_, wrapped(QString(), limit(rows < 0 ? kNoLimit : rows, RecordCount())));
    bindUser(q);
    q.Open();
    return append(q);
}

int PagedQuery::FetchMore() {
    if (!CanFetchMore()) return 0;
    int n = 0;
    // There is a last row here: complete_ is false only after a first page that was full, and a
    // page has at least one row.
    const std::vector<Value> last = keyOfRow(RecordCount() - 1);
    if (hasNull(last)) {
        n = fetchByPosition(pageSize_);
    } else {
        ensureStatements();
        bindUser(*after_);
        bindKey(*after_, QStringLiteral("qor_a"), last);
        after_->Open();
        n = append(*after_);
    }
    if (n < pageSize_) complete_ = true;
    return n;
}

void PagedQuery::FetchAll() {
    if (!CanFetchMore()) return;
    const std::vector<Value> last = keyOfRow(RecordCount() - 1);
    if (hasNull(last)) {
        fetchByPosition(-1);
    } else {
        Query q(conn_, wrapped(afterCondition(QStringLiteral("qor_a")), QString()));
        bindUser(q);
        bindKey(q, QStringLiteral("qor_a"), last);
        q.Open();
        append(q);
    }
    // The statement had no limit, so nothing is left whatever number of rows came back.
    complete_ = true;
}

void PagedQuery::FetchThrough(const std::vector<Value>& key) {
    // A key of another length is ignored; this covers the empty one CurrentKey returns when there
    // was no current row.
    if (!CanFetchMore() || key.size() != order_.size()) return;
    const std::vector<Value> last = keyOfRow(RecordCount() - 1);
    if (hasNull(last) || hasNull(key)) {
        // No comparison on NULL: page on until the row is held.
        const auto held = [&] {
            const std::vector<Value> k = keyOfRow(RecordCount() - 1);
            for (std::size_t i = 0; i < k.size(); ++i)
                if (k[i].isNull() != key[i].isNull() || k[i].toString() != key[i].toString()) return false;
            return true;
        };
        while (CanFetchMore() && !held()) FetchMore();
        return;
    }
    // Two bounds in one statement: strictly after the last row held (qor_a) and up to the wanted
    // row (qor_t). The different prefixes keep the two keys' values apart.
    Query q(conn_, wrapped(QLatin1Char('(') + afterCondition(QStringLiteral("qor_a")) + QStringLiteral(") AND (") +
                               throughCondition(QStringLiteral("qor_t")) + QLatin1Char(')'),
                           QString()));
    bindUser(q);
    bindKey(q, QStringLiteral("qor_a"), last);
    bindKey(q, QStringLiteral("qor_t"), key);
    q.Open();
    // complete_ is left alone, since rows may follow the key; the next FetchMore settles it.
    append(q);
}

bool PagedQuery::LocateRow(const QString& fieldName, const Value& value) {
    if (!Active()) return false;
    if (Locate(fieldName, value)) return true;
    if (!CanFetchMore()) return false;
    // The name as the dataset knows it is what gets quoted into the statement, not the caller's
    // spelling.
    const QString column = FieldByName(fieldName).FieldName();
    QString keys;
    for (const OrderKey& k : order_) keys += (keys.isEmpty() ? QString() : QStringLiteral(", ")) + quoted(k.column);
    Query q(conn_, QStringLiteral("SELECT ") + keys + QStringLiteral(" FROM (\n") + select_ +
                       QStringLiteral("\n) AS qor_paged WHERE ") + quoted(column) + QStringLiteral(" = :qor_v") +
                       orderBy() + limit(1));
    // This lookup reads only the order key of the first match, in the same order as the pages.
    // FetchThrough then brings in the rows up to it, so the dataset has no gap, and the second
    // Locate makes that row current.
    bindUser(q);
    q.ParamByName(QStringLiteral("qor_v")).SetValue(value);
    q.Open();
    if (q.IsEmpty()) return false;
    std::vector<Value> key;
    for (int i = 0; i < q.FieldCount(); ++i) key.push_back(Value::fromVariant(q.CellValue(0, i)));
    FetchThrough(key);
    return Locate(fieldName, value);
}

Currency PagedQuery::Sum(const QString& fieldName) {
    if (!Active()) throw DatasetError("Opération impossible sur un ensemble de données fermé");
    const QString column = FieldByName(fieldName).FieldName();
    if (!CanFetchMore()) {
        // Every row is held: no need to ask the server.
        Currency total;
        Field& f = FieldByName(column);
        // The walk moves the current row, so it is remembered here and restored after the loop.
        const Bookmark here = GetBookmark();
        for (First(); !Eof(); Next()) total += f.AsCurrency();
        GotoBookmark(here);
        return total;
    }
    Query q(conn_, QStringLiteral("SELECT SUM(") + quoted(column) + QStringLiteral(") FROM (\n") + select_ +
                       QStringLiteral("\n) AS qor_paged"));
    bindUser(q);
    q.Open();
    return q.Fields(0).AsCurrency();
}

void PagedQuery::SetDisplayHandler(const QString& fieldName, std::function<QString(const Field&)> handler) {
    if (Active())
        if (Field* f = FindField(fieldName)) f->SetOnGetText(handler);
    // Also remembered under the field's name, one handler a name, because Open puts the handlers
    // back on the fields after each fill.
    for (auto& [n, h] : handlers_)
        if (n.compare(fieldName, Qt::CaseInsensitive) == 0) {
            h = std::move(handler);
            return;
        }
    handlers_.emplace_back(fieldName, std::move(handler));
}

}  // namespace qor::db
