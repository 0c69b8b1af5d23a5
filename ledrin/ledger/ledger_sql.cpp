/*
 * Runs the ledger's one-shot statements: Requete builds a query and binds it through Lier, then
 * Executer, Existe and Entier run it and release it on return.
 */
#include "ledrin/ledger/ledger_sql.h"

namespace qor::ledger {

void Lier(db::Query& q, std::initializer_list<Param> params) {
    for (const Param& p : params) q.ParamByName(QString::fromLatin1(p.name)).SetValue(p.value);
}

std::unique_ptr<db::Query> Requete(db::Connection& c, const QString& sql,
                                   std::initializer_list<Param> params) {
    auto q = std::make_unique<db::Query>(&c, sql);
    Lier(*q, params);
    return q;
}

std::int64_t Executer(db::Connection& c, const QString& sql, std::initializer_list<Param> params) {
    return Requete(c, sql, params)->ExecSQL();
}

bool Existe(db::Connection& c, const QString& sql, std::initializer_list<Param> params) {
    auto q = Requete(c, sql, params);
    q->Open();
    return !q->IsEmpty();
}

std::int64_t Entier(db::Connection& c, const QString& sql, std::initializer_list<Param> params,
                    std::int64_t siVide) {
    auto q = Requete(c, sql, params);
    q->Open();
    // Two cases fall back on siVide: no row at all, and a null such as the single row of a MAX
    // over an empty table. A COUNT of 0 is a real value and is returned as 0.
    if (q->IsEmpty() || q->Fields(0).IsNull()) return siVide;
    return q->Fields(0).AsLargeInt();
}

}  // namespace qor::ledger
