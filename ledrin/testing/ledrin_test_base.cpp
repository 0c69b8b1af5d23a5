/*
 * Connects test workstations to the test database and offers short SQL helpers. The helpers share
 * one connection, separate from the workstations' own, while a workstation keeps its log in memory
 * for searching.
 */
#include "ledrin/testing/ledrin_test_base.h"

#include <QStringList>

#include "db/testing/test_database.h"
#include "platform/db/query.h"

using namespace qor;

namespace ledrin_test {

Poste::Poste() {
    // Installed before the connection opens, so that lines logged while opening are kept too. The
    // callback holds this object's address, so a Poste must stay where it was built.
    dm->SetLog([this](char l, const QString& t, const QString& g) { log.push_back({l, t, g}); });
    dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
}

bool Poste::Journal(const QString& extrait) const {
    for (const auto& l : log)
        if (l.texte.contains(extrait)) return true;
    return false;
}

void OuvrirBaseDemo(TdmMain& dm) {
    const QString base = qor::testing::TestDatabase::Instance().CreateExtraDatabase(QStringLiteral("demo"), [] {
        qor::schema::CreateOptions o;
        o.demo = true;
        return o;
    }());
    // The application's parameters are reused with just the database name replaced.
    auto params = qor::testing::TestDatabase::Instance().AppParams();
    params.database = base;
    dm.OpenConnection(params);
}

db::Connection& ConnexionTests() {
    // Made at the first call and reused until the process ends.
    static std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}

void Sql(const QString& texte) { ConnexionTests().Execute(texte); }
long long Entier(const QString& texte) {
    db::Query q(&ConnexionTests(), texte);
    q.Open();
    return q.IsEmpty() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsLargeInt();
}
QString Texte(const QString& requete) {
    db::Query q(&ConnexionTests(), requete);
    q.Open();
    return q.IsEmpty() || q.Fields(0).IsNull() ? QString() : q.Fields(0).AsString();
}
QString Lignes(const QString& requete) {
    db::Query q(&ConnexionTests(), requete);
    q.Open();
    QStringList lignes;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList c;
        // Rows (1, null) and (2, A) give "1|-" and "2|A" on two lines.
        for (int i = 0; i < q.FieldCount(); ++i) c << (q.Fields(i).IsNull() ? QStringLiteral("-") : q.Fields(i).AsString());
        lignes << c.join(QLatin1Char('|'));
    }
    return lignes.join(QLatin1Char('\n'));
}

}  // namespace ledrin_test
