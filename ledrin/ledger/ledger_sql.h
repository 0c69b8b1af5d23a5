#pragma once
// Statements of the ledger's data modules on their workstation's connection, every value bound by
// name (":NAME" in the text). Kept apart from the program-wide helpers because a data module works on
// the connection of the main data module it was given, which lets two workstations run in one test.
#include <QString>
#include <initializer_list>
#include <memory>

#include "platform/db/query.h"

namespace qor::ledger {

struct Param {
    const char* name;
    db::Value value;
};

// Binds the values to the query's parameters (those it does not name keep theirs).
void Lier(db::Query& q, std::initializer_list<Param> params);
// A new query on the connection with its values bound.
std::unique_ptr<db::Query> Requete(db::Connection& c, const QString& sql,
                                   std::initializer_list<Param> params = {});
// Runs a statement that returns no rows: the rows it changed (matched, for an UPDATE).
std::int64_t Executer(db::Connection& c, const QString& sql, std::initializer_list<Param> params = {});
// True when the statement returns a row.
bool Existe(db::Connection& c, const QString& sql, std::initializer_list<Param> params = {});
// First column of the first row; `siVide` when there is no row or it is null.
std::int64_t Entier(db::Connection& c, const QString& sql, std::initializer_list<Param> params = {},
                    std::int64_t siVide = 0);

// The values 'G' and 'I' as a parameter.
inline db::Value Valeurs(QChar v) {
    return QString(v);
}

}  // namespace qor::ledger
