/*
 * Runs one SQL text with a list of named values. NewStatement builds a Query and binds it,
 * OpenStatement also opens it, and Run, Exists and the Scalar functions use these two and drop the
 * Query before returning. BoundList and InCondition write SQL text and append the matching values
 * to the caller's NamedValues, so they must run before that list is handed to a statement. A
 * LikePattern value works only under a condition that ends with LikeEscape, as LikeCondition's
 * does.
 */
#include "platform/db/statement.h"

#include <type_traits>

namespace qor::db {

namespace {

// The first column of the first row, or null when there is none.
template <class T, class Read>
T firstValue(Connection& connection, const QString& sql, const NamedValues& values, T ifEmpty, Read read) {
    auto query = OpenStatement(connection, sql, values);
    if (query->IsEmpty() || query->FieldCount() == 0) return ifEmpty;
    query->First();
    const Field& field = query->Fields(0);
    // The query and its rows go away on return, so read must give back a value of its own, not a
    // reference into the field.
    return field.IsNull() ? ifEmpty : read(field);
}

}  // namespace

void Bind(Query& query, const NamedValues& values) {
    // Names match without case, and a later entry for the same parameter overwrites the earlier
    // one.
    for (const NamedValue& v : values) query.ParamByName(v.name).SetValue(v.value);
}

std::unique_ptr<Query> NewStatement(Connection& connection, const QString& sql, const NamedValues& values) {
    // The query holds only the connection's address, so the connection must outlive the returned
    // query.
    auto query = std::make_unique<Query>(&connection, sql);
    Bind(*query, values);
    return query;
}

std::unique_ptr<Query> OpenStatement(Connection& connection, const QString& sql, const NamedValues& values) {
    auto query = NewStatement(connection, sql, values);
    query->Open();
    return query;
}

std::int64_t Run(Connection& connection, const QString& sql, const NamedValues& values) {
    return NewStatement(connection, sql, values)->ExecSQL();
}

bool Exists(Connection& connection, const QString& sql, const NamedValues& values) {
    // Opening loads the result into memory, so a LIMIT 1 in the statement keeps this cheap.
    return !OpenStatement(connection, sql, values)->IsEmpty();
}

std::int64_t ScalarInteger(Connection& connection, const QString& sql, const NamedValues& values,
                           std::int64_t ifEmpty) {
    return firstValue(connection, sql, values, ifEmpty, [](const Field& f) { return f.AsLargeInt(); });
}

Currency ScalarCurrency(Connection& connection, const QString& sql, const NamedValues& values) {
    return firstValue(connection, sql, values, Currency(), [](const Field& f) { return f.AsCurrency(); });
}

QString ScalarString(Connection& connection, const QString& sql, const NamedValues& values) {
    return firstValue(connection, sql, values, QString(), [](const Field& f) { return f.AsString(); });
}

namespace {
// LikePattern and LikeEscape both read this character; if they differed, the escapes would be
// searched for as ordinary text.
constexpr QChar kLikeEscape = QLatin1Char('!');
}  // namespace

namespace {

template <class Liste>
QString listeLiee(const QString& prefix, const Liste& list, NamedValues& values) {
    QStringList noms;
    noms.reserve(static_cast<qsizetype>(list.size()));
    for (const auto& element : list) {
        // Numbering restarts at 0 on each call: prefix "id" with 7 and 9 gives ":id0, :id1". Two
        // lists in one statement need different prefixes, or the second list's values replace the
        // first's in Bind.
        const QString nom = prefix + QString::number(noms.size());
        noms << QLatin1Char(':') + nom;
        // The value is set in place: a temporary holding the variant makes GCC's sanitizer build
        // see an uninitialised member that is not there.
        values.emplace_back();
        values.back().name = nom;
        // std::int64_t is long on some platforms; the cast gives Value the same integer type as
        // Param::SetAsInteger does.
        if constexpr (std::is_same_v<std::decay_t<decltype(element)>, std::int64_t>)
            values.back().value = Value(static_cast<long long>(element));
        else
            values.back().value = Value(element);
    }
    return noms.isEmpty() ? QStringLiteral("NULL") : noms.join(QStringLiteral(", "));
}

}  // namespace

QString BoundList(const QString& prefix, const QStringList& list, NamedValues& values) {
    return listeLiee(prefix, list, values);
}

QString BoundList(const QString& prefix, const std::vector<std::int64_t>& list, NamedValues& values) {
    return listeLiee(prefix, list, values);
}

QString InCondition(const QString& column, const QString& prefix, const QStringList& list, NamedValues& values) {
    // "NOT IN (NULL)" would reject every row, whereas NOT (1 = 0) keeps them all. Nothing is added
    // to values here.
    if (list.isEmpty()) return QStringLiteral("1 = 0");
    return column + QStringLiteral(" IN (") + listeLiee(prefix, list, values) + QLatin1Char(')');
}

QString InCondition(const QString& column, const QString& prefix, const std::vector<std::int64_t>& list,
                    NamedValues& values) {
    if (list.empty()) return QStringLiteral("1 = 0");
    return column + QStringLiteral(" IN (") + listeLiee(prefix, list, values) + QLatin1Char(')');
}

QString LikePattern(const QString& typed, LikeMatch match) {
    QString pattern;
    pattern.reserve(typed.size() + 2);
    if (match == LikeMatch::Contains) pattern += QLatin1Char('%');
    for (const QChar ch : typed) {
        // The escape character is escaped too, or a typed "!" would act on the character after it.
        // With Contains, "5%!" becomes "%5!%!!%".
        if (ch == QLatin1Char('%') || ch == QLatin1Char('_') || ch == kLikeEscape) pattern += kLikeEscape;
        pattern += ch;
    }
    pattern += QLatin1Char('%');
    return pattern;
}

QString LikeEscape() { return QStringLiteral(" ESCAPE '") + kLikeEscape + QLatin1Char('\''); }

QString LikeCondition(const QString& expression, const QString& parameter, bool negated) {
    return expression + (negated ? QStringLiteral(" NOT LIKE :") : QStringLiteral(" LIKE :")) + parameter + LikeEscape();
}

}  // namespace qor::db
