// The cash office's receivables: a set of 20 000 receivables and 50 000 due dates checked and
// received (the replacement in one transaction), the list of them read, and the 20 000 extracted
// to XML and to dBase due date by due date. Run through scripts/bench.
//   Prints TIME vavuv-receivables-check-20000 <s>, TIME vavuv-receivables-replace-20000 <s>,
//   TIME vavuv-receivables-list-20000 <s>, TIME vavuv-receivables-xml-20000 <s> and
//   TIME vavuv-receivables-dbf-20000 <s>.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "vavuv/receptions/cash_office_receivables.h"
#include "vavuv/receptions/receivables_reception.h"
#include "vavuv/receptions/tests/support_creances.h"

using qor::bench::Secondes;
using namespace regies_test;
using namespace qor::vavuv::receptions;

namespace {

// The fixture's cash office without a test around it.
class Banc : public CreancesBase {
  public:
    void TestBody() override {}
    void Preparer() { SetUp(); }
    void Finir() { TearDown(); }
    TVavuv Regie() { return regie(); }
    db::Connection& Connexion() { return poste.dm->MyConnection(); }
    qor::TdmMain& Main() { return *poste.dm; }
    QString Dossier() const { return dossier.path(); }
    QString Temp() const { return temp.path(); }
};

}  // namespace

int main() {
    setCurrentProgram(qor::vavuv::Program());
    ViderCreances();
    Banc banc;
    banc.Preparer();
    JeuCreances j;
    // 10 000 external receipts of four due dates and 10 000 others of one: 50 000 due dates.
    for (int i = 0; i < 20000; ++i) {
        CreanceJeu c;
        c.numero = QStringLiteral("2018%1%2").arg(i < 10000 ? 4 : 2).arg(i, 8, 10, QLatin1Char('0'));
        c.origine = i < 10000 ? QStringLiteral("4") : QStringLiteral("2");
        c.code = i % 2 ? QStringLiteral("REPAS") : QStringLiteral("CANT");
        c.reference = QStringLiteral("REF %1").arg(i % 997);
        c.catdeb = i < 10000 ? QStringLiteral("400") : QStringLiteral("100");
        c.catcred = QStringLiteral("%1").arg(i % 150);
        c.echeances.clear();
        for (int e = 0; e < (i < 10000 ? 4 : 1); ++e)
            c.echeances.push_back({QStringLiteral("0"), QDate(2018, 2 + e, 1), QStringLiteral("100"), QStringLiteral("0")});
        j.creances.push_back(std::move(c));
    }
    ZipperCreances(j, banc.Dossier());
    const SessionContext ctx = Contexte();
    TdmAssistantReceptionCreances reception(banc.Main(), ctx, banc.Regie(), QString());
    {
        QElapsedTimer t;
        t.start();
        reception.ControlerPage0(banc.Dossier());
        std::printf("TIME vavuv-receivables-check-20000 %.3f (%zu due dates)\n", Secondes(t), reception.Jeu().lignes.size());
    }
    {
        QElapsedTimer t;
        t.start();
        reception.Executer();
        std::printf("TIME vavuv-receivables-replace-20000 %.3f\n", Secondes(t));
    }
    TdmCreancesRegisseurs liste(banc.Main(), ctx, banc.Regie());
    {
        QElapsedTimer t;
        t.start();
        db::Query& q = liste.OuvrirGrille({});
        std::printf("TIME vavuv-receivables-list-20000 %.3f (%d rows)\n", Secondes(t), q.RecordCount());
    }
    for (int format : {1, 0}) {
        QElapsedTimer t;
        t.start();
        liste.Extraire(QDir(banc.Temp()).filePath(format ? QStringLiteral("c.xml") : QStringLiteral("C.DBF")), format, {});
        std::printf("TIME vavuv-receivables-%s-20000 %.3f\n", format ? "xml" : "dbf", Secondes(t));
    }
    banc.Finir();
    return 0;
}
