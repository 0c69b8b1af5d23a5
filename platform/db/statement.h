#pragma once
// The one way code above this layer runs a statement: on a Connection it is given, with ":NAME" values
// bound by name (never pasted into the text), and with the server's errors raised as the classes of
// db_error.h. Data modules call these on their main data module's connection; reading functions
// answer a fixed value when the statement returns no row.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/text/currency.h"

namespace qor::db {

// A value for the parameter ":name" of a statement.
struct NamedValue {
    QString name;
    Value value;
};
using NamedValues = std::vector<NamedValue>;

// Gives the query's parameters these values (those not named keep theirs). An unknown name is a
// programming error (DatasetError).
void Bind(Query& query, const NamedValues& values);
// A new query on the connection with its values bound, not yet run (to read it again with other
// values, or to run it several times).
std::unique_ptr<Query> NewStatement(Connection& connection, const QString& sql, const NamedValues& values = {});
// The same, opened: its first result set is in memory.
std::unique_ptr<Query> OpenStatement(Connection& connection, const QString& sql, const NamedValues& values = {});
// Runs a statement that returns no rows: the rows it changed (matched, for an UPDATE).
std::int64_t Run(Connection& connection, const QString& sql, const NamedValues& values = {});
// True when the statement returns at least one row.
bool Exists(Connection& connection, const QString& sql, const NamedValues& values = {});
// The first column of the first row; `ifEmpty` (0, "") when there is no row or the value is null.
std::int64_t ScalarInteger(Connection& connection, const QString& sql, const NamedValues& values = {},
                           std::int64_t ifEmpty = 0);
Currency ScalarCurrency(Connection& connection, const QString& sql, const NamedValues& values = {});
QString ScalarString(Connection& connection, const QString& sql, const NamedValues& values = {});

// ---- lists of values ----
// ":prefix0, :prefix1, ..." for an IN (...) of these values, each bound in `values` under its name;
// an empty list gives NULL, so that "IN (NULL)" matches nothing. The prefix must not start another
// parameter name of the statement.
QString BoundList(const QString& prefix, const QStringList& list, NamedValues& values);
QString BoundList(const QString& prefix, const std::vector<std::int64_t>& list, NamedValues& values);
// "column IN (:prefix0, ...)" over the bound values, or "1 = 0" (false, also under NOT) for none.
QString InCondition(const QString& column, const QString& prefix, const QStringList& list, NamedValues& values);
QString InCondition(const QString& column, const QString& prefix, const std::vector<std::int64_t>& list,
                    NamedValues& values);

// ---- LIKE on typed text ----
// Text a user typed is searched for as it is: "%", "_", "\" and every other character match
// themselves; only the pattern's own wildcards, added around the text, match anything. The value is
// bound as a parameter and the condition names the escape character (never the default backslash,
// whose meaning in a literal depends on the server's mode).
enum class LikeMatch {
    Contains,    // "%text%"
    StartsWith,  // "text%"
};
// The pattern for `typed`, its wildcards escaped with the character LikeEscape names.
QString LikePattern(const QString& typed, LikeMatch match);
// " ESCAPE '!'": what follows the parameter of a LIKE whose value is a LikePattern.
QString LikeEscape();
// "<expression> LIKE :<parameter> ESCAPE '!'" ("NOT LIKE" when `negated`).
QString LikeCondition(const QString& expression, const QString& parameter, bool negated = false);

}  // namespace qor::db
