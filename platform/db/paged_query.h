#pragma once
// A SELECT read from the server a page at a time, for the lists over large tables: the first page
// when it opens, the next ones when the grid scrolls to them, never the whole result unless asked.
//
// The query is given without ORDER BY; its order is a list of its own output columns, the last ones
// unique together (a row's key). Pages follow the order by key (keyset): the next page is "the rows
// after the last one held", so a deep page costs the server what the first one does, and rows that
// others add or remove between two pages neither repeat nor skip the rows around them. A key value
// that is NULL has no place in such a comparison: the page after it is read by position instead.
//
// The rows held so far are an ordinary Dataset (fields, display handlers, navigation, Locate over the
// rows held). What needs the whole result — a row not read yet, a column's total — is asked of the
// server.
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/value.h"

namespace qor::db {

struct OrderKey {
    QString column;  // an output column of the query
    bool descending = false;
};

class PagedQuery : public Dataset {
public:
    // Told of the rows the dataset gains or loses, before and after, so that a grid model can say it.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void AboutToReset() = 0;
        virtual void ResetDone() = 0;
        virtual void AboutToAppend(int first, int last) = 0;
        virtual void AppendDone() = 0;
        // The query is being destroyed: forget it.
        virtual void QueryGone() = 0;
    };

    static constexpr int kDefaultPageSize = 200;

    explicit PagedQuery(Connection* connection = nullptr);
    ~PagedQuery() override;

    void SetConnection(Connection* c);
    Connection* GetConnection() const { return conn_; }
    // The SELECT without ORDER BY nor LIMIT, with ":name" parameters, and its order. Parameters keep
    // their values across a change of text when their names stay.
    void SetSQL(const QString& select, std::vector<OrderKey> order);
    const QString& SQL() const { return select_; }
    const std::vector<OrderKey>& Order() const { return order_; }

    int ParamCount() const { return static_cast<int>(params_.size()); }
    Param& ParamByName(const QString& name);
    Param* FindParam(const QString& name);

    void SetPageSize(int rows);
    int PageSize() const { return pageSize_; }

    // Runs the query and holds its first page.
    void Open();
    void Close() override;
    // More rows may follow the ones held (false once a page came back short).
    bool CanFetchMore() const { return Active() && !complete_; }
    // Reads the next page; the rows it added.
    int FetchMore();
    // Reads every remaining row.
    void FetchAll();
    // Reads, in one statement, the rows up to and including the row with these order-key values
    // (the current row's CurrentKey() before a re-read). Nothing when that row is already held.
    void FetchThrough(const std::vector<Value>& key);
    // The order-key values of the current row (empty when no row is current).
    std::vector<Value> CurrentKey() const;
    // Moves to the first row, in order, whose field equals the value, reading the rows up to it when it
    // is not held yet. False (the current row unchanged) when no row of the result has it.
    bool LocateRow(const QString& fieldName, const Value& value);
    // The column's total over the whole result, computed by the server.
    Currency Sum(const QString& fieldName);

    // Rows read from the server since the query was created (every page, every FetchThrough).
    std::int64_t RowsFetched() const { return rowsFetched_; }

    void SetDisplayHandler(const QString& fieldName, std::function<QString(const Field&)> handler);
    // The listener (not owned; nullptr removes it).
    void SetListener(Listener* listener) { listener_ = listener; }
    Listener* GetListener() const { return listener_; }

private:
    Connection* conn_;
    QString select_;
    std::vector<OrderKey> order_;
    std::vector<std::unique_ptr<Param>> params_;
    int pageSize_ = kDefaultPageSize;
    bool complete_ = true;
    std::int64_t rowsFetched_ = 0;
    Listener* listener_ = nullptr;
    std::vector<std::pair<QString, std::function<QString(const Field&)>>> handlers_;
    // The statements of a page, prepared once per text.
    std::unique_ptr<Query> first_;  // the first page
    std::unique_ptr<Query> after_;  // the page after a key

    QString wrapped(const QString& where, const QString& tail) const;
    QString orderBy() const;
    QString afterCondition(const QString& prefix) const;
    QString throughCondition(const QString& prefix) const;
    void bindUser(Query& q) const;
    static void bindKey(Query& q, const QString& prefix, const std::vector<Value>& key);
    std::vector<Value> keyOfRow(int row) const;
    static bool hasNull(const std::vector<Value>& key);
    int copyRows(Query& q);
    int append(Query& q);
    int fetchByPosition(int rows);
    void ensureStatements();
};

}  // namespace qor::db
