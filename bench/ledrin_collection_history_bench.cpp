// The collection history over 100 000 receipt lines (200 000 with QOR_BENCH_PLEIN=1) posted on the
// sheets of two establishments (half with a receivable): the whole history sorted by establishment, one drawer's lines, the external
// revenues, and the XML extraction of the whole history; first the window's list on its first screen
// (its time and what it adds to the process's peak memory), its next screen and the server's total,
// then the pages read by sort key: the first one and, for each other sort, the page after the first.
// Run through scripts/bench.
//   Prints, <n> the lines' count (1e5 or 2e5), TIME collection-history-<n>-first-screen <s> (peak +KB), TIME collection-history-<n>-second-screen <s>,
//   TIME collection-history-<n>-total <s>,
//   TIME collection-history-<n>-first-page <s>, TIME collection-history-<n>-sort<N>-next-page <s>,
//   TIME collection-history-<n>-all <s>, TIME collection-history-<n>-drawer <s>,
//   TIME collection-history-<n>-external <s>, TIME collection-history-<n>-xml <s>, and checks the counts.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "ledrin/receivables/history/collection_history.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"

using namespace qor;
using qor::bench::Secondes;
using namespace receivables_test;
using namespace qor::ledrin::history;

namespace {
const int kRecus = bench::Taille(50000, 100000);  // two lines each
const char* const kTaille = kRecus == 100000 ? "2e5" : "1e5";
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    setCurrentProgram(ledrin::Program());
    const Comptes comptes = PreparerBase();
    Poste poste;
    Sql(QStringLiteral("SET SESSION max_recursive_iterations = 1000000"));
    Sql(QStringLiteral("INSERT INTO FICHES_ENCAISSEMENTS (FICHE_ENCAISSEMENT_ID, ETABLISSEMENT_ID, NUMERO, TYPE) VALUES "
                       "(901, '0750002B', 12, 'FQE'), (902, '0750001A', 4, 'FQE')"));
    Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, DATE_CREANCE, ORIGINE, ETABLISSEMENT_ID) "
                       "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                       "SELECT 7000000 + I, CONCAT('18E', LPAD(I, 8, '0')), '2018-03-01', IF(I MOD 3 = 0, '2', '1'), "
                       "IF(I MOD 4 = 0, '0750001A', '0750002B') FROM N")
            .arg(kRecus));
    Sql(QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, REFERENCE, MONTANT_TOTAL) "
                       "SELECT CREANCE_ID, CREANCE_ID, IF(ETABLISSEMENT_ID = '0750001A', %1, %2), CONCAT('REF ', CREANCE_ID), 80 "
                       "FROM CREANCES WHERE CREANCE_ID > 7000000")
            .arg(comptes.agence)
            .arg(comptes.frais));
    Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, TIREUR, "
                       "NUMERO_CHEQUE, DATE_SAISIE, DATE_VALIDATION) "
                       "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                       "SELECT 7000000 + I, 7000000 + I, IF(I MOD 4 = 0, 1, 2), IF(I MOD 4 = 0, %2, %3), "
                       "CONCAT('TIREUR ', I MOD 500), LPAD(I, 7, '0'), '2018-03-02', '2018-03-05' FROM N")
            .arg(kRecus)
            .arg(comptes.agence)
            .arg(comptes.divers));
    Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_COMPTABLE_ID, CREANCE_ID, "
                       "VERSION_CREANCE_ID, MONTANT, RECETTE_EXTERNE, FICHE_ETAB_ID, FICHE_AGENCE_ID) "
                       "SELECT ENCAISSEMENT_COMPTABLE_ID, ENCAISSEMENT_COMPTABLE_ID, ENCAISSEMENT_COMPTABLE_ID, "
                       "ENCAISSEMENT_COMPTABLE_ID, 30, 'N', IF(ETAB_ID = 1, '902', '901'), IF(ETAB_ID = 1, NULL, 902) "
                       "FROM ENCAISSEMENTS_COMPTABLES WHERE ENCAISSEMENT_COMPTABLE_ID > 7000000"));
    Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_COMPTABLE_ID, COMPTE_CG_ID, "
                       "REFERENCE, MONTANT, RECETTE_EXTERNE, FICHE_ETAB_ID, FICHE_AGENCE_ID) "
                       "SELECT 8000000 + ENCAISSEMENT_COMPTABLE_ID, ENCAISSEMENT_COMPTABLE_ID, %1, 'DIVERS', 12.5, "
                       "IF(ENCAISSEMENT_COMPTABLE_ID MOD 10 = 0, 'O', 'N'), IF(ETAB_ID = 1, '902', '901'), "
                       "IF(ETAB_ID = 1, NULL, 902) FROM ENCAISSEMENTS_COMPTABLES WHERE ENCAISSEMENT_COMPTABLE_ID > 7000000")
            .arg(comptes.divers));
    Sql(QStringLiteral("ANALYZE TABLE LIGNES_ENCAISSEMENTS, ENCAISSEMENTS_COMPTABLES, CREANCES, VERSIONS_CREANCES"));

    TdmHistoEncaissements dm(*poste.dm, {QString::fromLatin1(kAgence), QString::fromLatin1(kCollege)});
    QElapsedTimer t;
    // The first snapshot after loading the lines and their receipts waits for the server to settle them: taken once
    // before the timings, which measure the history itself.
    t.start();
    poste.dm->RafraichirInstantane();
    std::printf("first snapshot after loading %.3f\n", Secondes(t));
    // The list's first screen, before anything else is read (the process's peak memory grows by what
    // it holds), then the list read page after page to its end.
    const long long avant = bench::PicMemoireKo();
    constexpr int kPage = 200;
    t.start();
    auto liste = dm.OuvrirListe({}, QString::fromLatin1(kAgence));
    const int premiereListe = liste->RecordCount();
    std::printf("TIME collection-history-%s-first-screen %.3f (%d lines, peak +%lld KB)\n", kTaille, Secondes(t), premiereListe,
                bench::PicMemoireKo() - avant);
    t.restart();
    liste->FetchMore();
    std::printf("TIME collection-history-%s-second-screen %.3f (%d lines)\n", kTaille, Secondes(t), liste->RecordCount());
    t.restart();
    const Currency total = liste->Sum(QStringLiteral("MONTANT"));
    std::printf("TIME collection-history-%s-total %.3f (%s)\n", kTaille, Secondes(t), qPrintable(total.toString(2)));
    liste.reset();
    t.restart();
    const PageHistorique premiere = dm.LirePage({}, {}, kPage);
    std::printf("TIME collection-history-%s-first-page %.3f (%zu lines)\n", kTaille, Secondes(t), premiere.lignes.size());
    bool pagesOk = premiere.lignes.size() == static_cast<std::size_t>(kPage) && premiereListe == kPage;
    for (int tri = 1; tri < LibellesTris().size(); ++tri) {
        CriteresHisto c;
        c.tri = tri;
        t.restart();
        const PageHistorique p = dm.LirePage(c, {}, kPage);
        t.restart();
        const PageHistorique p2 = dm.LirePage(c, p.suite, kPage);
        std::printf("TIME collection-history-%s-sort%d-next-page %.3f\n", kTaille, tri, Secondes(t));
        pagesOk = pagesOk && p2.lignes.size() == static_cast<std::size_t>(kPage);
    }
    const long long avantTout = bench::PicMemoireKo();
    t.restart();
    const auto tout = dm.DefinirRequeteGlobale({});
    std::printf("TIME collection-history-%s-all %.3f (%zu lines, peak +%lld KB)\n", kTaille, Secondes(t), tout.size(),
                bench::PicMemoireKo() - avantTout);
    CriteresHisto tireur;
    tireur.selection = shTireur;
    tireur.valeur = QStringLiteral("TIREUR 17");
    t.restart();
    const auto un = dm.DefinirRequeteGlobale(tireur);
    std::printf("TIME collection-history-%s-drawer %.3f (%zu lines)\n", kTaille, Secondes(t), un.size());
    CriteresHisto externes;
    externes.origine = ohRecetteExterne;
    t.restart();
    const auto ext = dm.DefinirRequeteGlobale(externes);
    std::printf("TIME collection-history-%s-external %.3f (%zu lines)\n", kTaille, Secondes(t), ext.size());
    QTemporaryDir dossier;
    t.restart();
    TdmHistoEncaissements::ExtractionExecute(dossier.filePath(QStringLiteral("h.xml")), tout, QString::fromLatin1(kAgence),
                                             QString::fromLatin1(kCollege), 2018);
    std::printf("TIME collection-history-%s-xml %.3f\n", kTaille, Secondes(t));
    return pagesOk && tout.size() == 2u * kRecus && un.size() == 2u * kRecus / 500 && ext.size() == kRecus / 10u ? 0 : 1;
}
