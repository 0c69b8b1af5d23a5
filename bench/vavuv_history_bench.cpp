// The cash office's collection history over 100 000 validated receipt lines (50 000 receipts of two
// lines on one day): the list's first page by number and by amount, its total, a nature's selection
// and every row read for the print. Run through scripts/bench.
//   Prints TIME vavuv-histo-100000-page-premiere, vavuv-histo-100000-page, vavuv-histo-100000-page-montant, vavuv-histo-100000-total,
//   vavuv-histo-100000-nature and vavuv-histo-100000-lignes (seconds).
#include <QElapsedTimer>
#include <cstdio>

#include "bench_support.h"
#include "vavuv/posting/tests/support_regies.h"
#include "vavuv/receipts/collection_history.h"

using qor::bench::Secondes;
using namespace regies_test;
using namespace qor::vavuv::receipts;

namespace {

constexpr long long kNum = 993100001, kRepas = 993200011, kJournee = 994999999;

void Vider() {
    const QString des = QStringLiteral("VAVUV_ID = %1").arg(kRegie);
    Sql(QStringLiteral("DELETE L FROM LIGNES_RECETTES_REGIES L JOIN RECETTES_REGIES R ON R.RECETTE_REGIE_ID = L.RECETTE_VAVUV_ID "
                       "WHERE R.%1").arg(des));
    Sql(QStringLiteral("DELETE FROM RECETTES_REGIES WHERE %1").arg(des));
    Sql(QStringLiteral("UPDATE OPERATIONS_REGIES SET JOURNEE_ID = NULL WHERE %1").arg(des));
    Sql(QStringLiteral("DELETE FROM JOURNEES WHERE %1").arg(des));
    ViderRegies();
}

template <class F>
double Mesure(F f) {
    QElapsedTimer t;
    t.start();
    f();
    return Secondes(t);
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    setCurrentProgram(qor::vavuv::Program());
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
                       "S(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM S WHERE I < 50000) SELECT 994000000 + I, %1, %2, %3 FROM S")
            .arg(kRegie).arg(kNum).arg(kJournee));
    Sql(QStringLiteral("INSERT INTO RECETTES_REGIES (RECETTE_REGIE_ID, OPERATION_VAVUV_ID, VAVUV_ID, NUMERO, MONTANT, TIREUR, "
                       "DATE_RECETTE, MOYEN_REGLEMENT_VAVUV_ID) SELECT OPERATION_VAVUV_ID, OPERATION_VAVUV_ID, %1, "
                       "OPERATION_VAVUV_ID - 994000000, 12.5, CONCAT('ELEVE ', OPERATION_VAVUV_ID MOD 977), '2018-06-15', %2 "
                       "FROM OPERATIONS_REGIES WHERE VAVUV_ID = %1").arg(kRegie).arg(kNum));
    for (int k = 0; k < 2; ++k)
        Sql(QStringLiteral("INSERT INTO LIGNES_RECETTES_REGIES (LIGNE_RECETTE_VAVUV_ID, RECETTE_VAVUV_ID, NATURE_RECETTE_VAVUV_ID, MONTANT, "
                           "REFERENCE) SELECT RECETTE_REGIE_ID * 2 + %1, RECETTE_REGIE_ID, %2, 6.25 + (RECETTE_REGIE_ID MOD 13), "
                           "CONCAT('REF ', RECETTE_REGIE_ID MOD 991) FROM RECETTES_REGIES WHERE VAVUV_ID = %3")
                .arg(k).arg(kRepas + k).arg(kRegie));
    Poste poste;
    TdmHistoEncaissements dm(*poste.dm, Contexte(), Regie());
    std::unique_ptr<qor::db::PagedQuery> liste;
    // The first opening after the load, then the user's re-read.
    std::printf("TIME vavuv-histo-100000-page-premiere %.3f\n", Mesure([&] { liste = dm.OuvrirHistorique({}); }));
    std::printf("TIME vavuv-histo-100000-page %.3f\n", Mesure([&] { dm.OuvrirHistorique(*liste, {}); }));
    CriteresHistoRegie montant;
    montant.tri = 5;
    std::printf("TIME vavuv-histo-100000-page-montant %.3f\n", Mesure([&] { dm.OuvrirHistorique(*liste, montant); }));
    Currency total;
    const double duree = Mesure([&] { total = liste->Sum(QStringLiteral("MONTANT")); });
    std::printf("TIME vavuv-histo-100000-total %.3f (%s)\n", duree, qPrintable(total.toString(2)));
    CriteresHistoRegie nature;
    nature.selection = shrNature;
    nature.valeur = QStringLiteral("CANT");
    std::printf("TIME vavuv-histo-100000-nature %.3f\n", Mesure([&] { dm.OuvrirHistorique(*liste, nature); }));
    std::size_t n = 0;
    std::printf("TIME vavuv-histo-100000-lignes %.3f", Mesure([&] { n = dm.Lignes({}).size(); }));
    std::printf(" (%zu rows)\n", n);
    Vider();
    return 0;
}
