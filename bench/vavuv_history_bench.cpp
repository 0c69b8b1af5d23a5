// The cash office's collection history over 100 000 and then 200 000 validated receipt lines
// (receipts of two lines on one day): the list's first screen by number (its time and what it adds to
// the process's peak memory), its re-read, its next screen, the first screen of every other sort, the
// window's total, a nature's selection and, at 100 000 lines, every row read for the print. Each figure
// but the first screen and the print's rows is the median of five. The server's plans of the first
// page, the next page and the total are printed before the timings. Run through scripts/bench.
//   Prints, for N = 100000 and 200000 lines: TIME vavuv-histo-N-page-premiere <s> (peak and resident +KB),
//   TIME vavuv-histo-N-page, vavuv-histo-N-page-suivante, vavuv-histo-N-page-tri<T> (T = 1 to 5),
//   vavuv-histo-N-total, vavuv-histo-N-nature, and vavuv-histo-100000-lignes (seconds); PLAN lines.
#include <unistd.h>

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "bench_support.h"
#include "vavuv/posting/tests/support_regies.h"
#include "vavuv/receipts/collection_history.h"

using qor::bench::Secondes;
using namespace regies_test;
using namespace qor::vavuv::receipts;

namespace {

constexpr long long kNum = 993100001, kRepas = 993200011, kJournee = 994999999, kOperation = 994000000;

void Vider() {
    const QString des = QStringLiteral("VAVUV_ID = %1").arg(kRegie);
    Sql(QStringLiteral("DELETE L FROM LIGNES_RECETTES_REGIES L JOIN RECETTES_REGIES R ON R.RECETTE_REGIE_ID = L.RECETTE_VAVUV_ID "
                       "WHERE R.%1").arg(des));
    Sql(QStringLiteral("DELETE FROM RECETTES_REGIES WHERE %1").arg(des));
    Sql(QStringLiteral("UPDATE OPERATIONS_REGIES SET JOURNEE_ID = NULL WHERE %1").arg(des));
    Sql(QStringLiteral("DELETE FROM JOURNEES WHERE %1").arg(des));
    ViderRegies();
}

// The cash office with `recus` validated receipts of two lines each (numbers 1 to recus), on one day.
void Preparer(int recus) {
    Vider();
    CreerRegie();
    Sql(QStringLiteral("INSERT INTO MOYENS_REGLEMENTS_REGIES (MOYEN_REGLEMENT_VAVUV_ID, VAVUV_ID, VAVUV_RECETTE_ID, VAVUV_COMPTE_ID, "
                       "MOYEN_REGLEMENT_REFERENCE_ID, CODE, LIBELLE) VALUES (%1, %2, %2, %3, 'NUMER', 'NUM', 'Numéraire')")
            .arg(kNum).arg(kRegie).arg(Compte(531)));
    Sql(QStringLiteral("INSERT INTO NATURES_RECETTES_REGIES (NATURE_RECETTE_VAVUV_ID, VAVUV_ID, VAVUV_COMPTE_ID, CODE, LIBELLE) VALUES "
                       "(%1, %3, %4, 'REPAS', 'Repas'), (%2, %3, %4, 'CANT', 'Cantine')")
            .arg(kRepas).arg(kRepas + 1).arg(kRegie).arg(Compte(700)));
    Sql("SET SESSION max_recursive_iterations = 1000000");
    Sql(QStringLiteral("INSERT INTO JOURNEES (JOURNEE_ID, VAVUV_ID, NUMERO_JOURNEE, DATE_JOURNEE) VALUES (%1, %2, 1, '2018-06-15')")
            .arg(kJournee).arg(kRegie));
    Sql(QStringLiteral("INSERT INTO OPERATIONS_REGIES (OPERATION_VAVUV_ID, VAVUV_ID, MOYEN_REGLEMENT_VAVUV_ID, JOURNEE_ID) WITH RECURSIVE "
                       "S(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM S WHERE I < %4) SELECT %5 + I, %1, %2, %3 FROM S")
            .arg(kRegie).arg(kNum).arg(kJournee).arg(recus).arg(kOperation));
    Sql(QStringLiteral("INSERT INTO RECETTES_REGIES (RECETTE_REGIE_ID, OPERATION_VAVUV_ID, VAVUV_ID, NUMERO, MONTANT, TIREUR, "
                       "DATE_RECETTE, MOYEN_REGLEMENT_VAVUV_ID) SELECT OPERATION_VAVUV_ID, OPERATION_VAVUV_ID, %1, "
                       "OPERATION_VAVUV_ID - %3, 12.5, CONCAT('ELEVE ', OPERATION_VAVUV_ID MOD 977), '2018-06-15', %2 "
                       "FROM OPERATIONS_REGIES WHERE VAVUV_ID = %1").arg(kRegie).arg(kNum).arg(kOperation));
    for (int k = 0; k < 2; ++k)
        Sql(QStringLiteral("INSERT INTO LIGNES_RECETTES_REGIES (LIGNE_RECETTE_VAVUV_ID, RECETTE_VAVUV_ID, NATURE_RECETTE_VAVUV_ID, MONTANT, "
                           "REFERENCE) SELECT RECETTE_REGIE_ID * 2 + %1, RECETTE_REGIE_ID, %2, 6.25 + (RECETTE_REGIE_ID MOD 13), "
                           "CONCAT('REF ', RECETTE_REGIE_ID MOD 991) FROM RECETTES_REGIES WHERE VAVUV_ID = %3")
                .arg(k).arg(kRepas + k).arg(kRegie));
    Sql(QStringLiteral("ANALYZE TABLE RECETTES_REGIES, LIGNES_RECETTES_REGIES, OPERATIONS_REGIES, JOURNEES"));
}

template <class F>
double Mesure(F f) {
    QElapsedTimer t;
    t.start();
    f();
    return Secondes(t);
}

// The median of five runs of f, each after an untimed `avant`.
template <class F, class G = void (*)()>
double Mediane(F f, G avant = [] {}) {
    std::vector<double> d;
    for (int i = 0; i < 5; ++i) {
        avant();
        d.push_back(Mesure(f));
    }
    std::sort(d.begin(), d.end());
    return d[2];
}

// What the process holds now (KB): once an earlier read raised the peak, a later list's growth shows
// here only.
long long ResidentKo() {
    std::ifstream f("/proc/self/statm");
    long long taille = 0, resident = 0;
    f >> taille >> resident;
    return resident * sysconf(_SC_PAGESIZE) / 1024;
}

// The server's plan of a statement of the list, one line per table.
void Plan(const char* nom, const QString& sql, const qor::db::NamedValues& valeurs) {
    auto q = qor::db::OpenStatement(Base(), QStringLiteral("EXPLAIN ") + sql, valeurs);
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList c;
        for (const char* f : {"table", "type", "key", "rows", "Extra"}) {
            const auto& champ = q->FieldByName(QLatin1String(f));
            c << (champ.IsNull() ? QStringLiteral("-") : champ.AsString());
        }
        std::printf("PLAN %s %s\n", nom, qPrintable(c.join(QLatin1Char(' '))));
    }
}

void Plans(TdmHistoEncaissements& dm) {
    qor::db::NamedValues v;
    const QString sql = dm.TexteRequete({}, v);
    const QString page = QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") AS qor_paged ORDER BY NUMERO, LIGNE_ID LIMIT 200");
    Plan("page", page, v);
    qor::db::NamedValues suite = v;
    suite.push_back({QStringLiteral("a0"), 100});
    suite.push_back({QStringLiteral("a1"), 0});
    Plan("page-suivante",
         QStringLiteral("SELECT * FROM (") + sql +
             QStringLiteral(") AS qor_paged WHERE NUMERO >= :a0 AND (NUMERO > :a0 OR (NUMERO = :a0 AND LIGNE_ID > :a1)) "
                            "ORDER BY NUMERO, LIGNE_ID LIMIT 200"),
         suite);
    qor::db::NamedValues total;
    Plan("total", dm.TexteTotal({}, total), total);
}

void Mesurer(int recus, bool plans) {
    const int lignes = 2 * recus;
    Preparer(recus);
    Poste poste;
    // The first snapshot after loading the rows waits for the server to settle them: taken once
    // before the timings, which measure the history itself.
    std::printf("first snapshot after loading %d lines %.3f\n", lignes, Mesure([&] { poste.dm->RafraichirInstantane(); }));
    TdmHistoEncaissements dm(*poste.dm, Contexte(), Regie());
    if (plans) Plans(dm);
    std::unique_ptr<qor::db::PagedQuery> liste;
    const long long avant = qor::bench::PicMemoireKo(), residentAvant = ResidentKo();
    const double premiere = Mesure([&] { liste = dm.OuvrirHistorique({}); });
    std::printf("TIME vavuv-histo-%d-page-premiere %.3f (%d lines, peak +%lld KB, resident +%lld KB)\n", lignes, premiere,
                liste->RecordCount(), qor::bench::PicMemoireKo() - avant, ResidentKo() - residentAvant);
    std::printf("TIME vavuv-histo-%d-page %.3f\n", lignes, Mediane([&] { dm.OuvrirHistorique(*liste, {}); }));
    std::printf("TIME vavuv-histo-%d-page-suivante %.3f\n", lignes,
                Mediane([&] { liste->FetchMore(); }, [&] { dm.OuvrirHistorique(*liste, {}); }));
    for (int tri = 1; tri < LibellesTrisHisto().size(); ++tri) {
        CriteresHistoRegie c;
        c.tri = tri;
        std::printf("TIME vavuv-histo-%d-page-tri%d %.3f\n", lignes, tri, Mediane([&] { dm.OuvrirHistorique(*liste, c); }));
    }
    Currency total;
    const double duree = Mediane([&] { total = dm.Total({}); });
    std::printf("TIME vavuv-histo-%d-total %.3f (%s)\n", lignes, duree, qPrintable(total.toString(2)));
    CriteresHistoRegie nature;
    nature.selection = shrNature;
    nature.valeur = QStringLiteral("CANT");
    std::printf("TIME vavuv-histo-%d-nature %.3f\n", lignes, Mediane([&] { dm.OuvrirHistorique(*liste, nature); }));
    if (recus <= 50000) {
        std::size_t n = 0;
        std::printf("TIME vavuv-histo-%d-lignes %.3f", lignes, Mesure([&] { n = dm.Lignes({}).size(); }));
        std::printf(" (%zu rows)\n", n);
    }
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    setCurrentProgram(qor::vavuv::Program());
    Mesurer(50000, true);
    Mesurer(100000, false);
    Vider();
    return 0;
}
