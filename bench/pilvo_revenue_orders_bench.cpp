// Revenue orders: one generation over 5 000 pending items of an establishment (2 000 input revenues
// on two budget lines each, 1 500 mémoires, 1 500 external invoices of one or two lines: 8 000
// lines) in one transaction, then the issued orders' grid over 50 000 orders: its first page with
// the total, a selection by amount, and the printed list read to its end. Run through scripts/bench.
//   Prints TIME revenue-generation-5e3, revenue-grid-first-5e4, revenue-grid-amount-5e4 and
//   revenue-list-5e4.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "pilvo/orders/revenue/revenue_slips.h"

using namespace qor;
using namespace qor::pilvo::orders;
using qor::bench::Secondes;

// Fills a test database, times the issue of one revenue slip and then the readings of the issued
// orders, and prints each duration. The generation runs first, so the grid and the list are read
// over the prepared 50 000 orders plus those just issued. One slip object serves the whole run,
// and its queries and total are redefined from step to step, so moving a step changes what the
// next ones measure. A failed check is kept for the exit code and does not stop the run.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::BasePreparee(tdb, {
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, TYPE_STRUCTURE) "
        "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)",
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
        "SELECT 5200 + seq, '0750001A', CONCAT('S', seq), CONCAT('Service ', seq), 'G', seq FROM seq_1_to_4",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) SELECT 5200 + seq, 5200 + seq, 'R' "
        "FROM seq_1_to_4",
        "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) SELECT 5200 + seq, CONCAT('706', seq), "
        "CONCAT('Compte ', seq) FROM seq_1_to_5",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) SELECT 5200 + seq, 5200 + seq, "
        "'0750001A' FROM seq_1_to_5",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID, RECETTES_EN_COURS) SELECT seq, "
        "5201 + seq MOD 4, 5201 + seq MOD 5, 1000000 FROM seq_1_to_400",
        "INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM) SELECT seq, CONCAT('CLIENT ', seq) FROM seq_1_to_100",
        "INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, CONFIRME, ORIGINE, NUMERO) VALUES "
        "(1, '0750001A', 'O', 'FE', 1)",
        // 50 000 orders issued on 50 printed slips, one input revenue of one line each.
        "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION, DATE_MANDATEMENT) "
        "SELECT 9000000 + seq, '0750001A', seq, 'RC', DATE_ADD('2024-01-01', INTERVAL seq DAY), "
        "DATE_ADD('2024-01-01', INTERVAL seq DAY) FROM seq_1_to_50",
        "INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, MONTANT, DEBITEUR, "
        "REFERENCE, ORIGINE, NB_PIECES, NB_PIECES_MODIFIE) SELECT 9000000 + seq, '0750001A', seq, "
        "9000001 + (seq - 1) DIV 1000, 10 + seq MOD 997, CONCAT('DEBITEUR ', seq MOD 300), CONCAT('R', seq), 'I', 1, 1 "
        "FROM seq_1_to_50000",
        "INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, ORDRE_RECETTES_ID, MONTANT, NB_PIECES) "
        "SELECT 9000000 + seq, '0750001A', 9000000 + seq, 10 + seq MOD 997, 1 FROM seq_1_to_50000",
        "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT) "
        "SELECT 9000000 + seq, 9000000 + seq, 1 + seq MOD 400, 10 + seq MOD 997 FROM seq_1_to_50000",
        // The pending items: 2 000 input revenues of two lines, 1 500 mémoires, 1 500 invoices.
        "INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, DEBITEUR, REFERENCE, MONTANT, NB_PIECES) "
        "SELECT seq, '0750001A', CONCAT('ELEVE ', seq), CONCAT('RS', seq), 20, 1 FROM seq_1_to_2000",
        "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT) "
        "SELECT seq, 1 + (seq - 1) DIV 2, 1 + (seq * 7) MOD 400, 10 FROM seq_1_to_4000",
        "INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, COMMANDE, MONTANT, CLIENT_MEMOIRE_ID, "
        "IMPUTATION_ID, EDITION, RECETTE_PREALABLE) SELECT seq, '0750001A', seq, CONCAT('C', seq), 15, "
        "1 + seq MOD 100, 1 + (seq * 11) MOD 400, 'O', 'N' FROM seq_1_to_1500",
        "INSERT INTO FACTURES_EXT (FACTURE_EXT_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, DEBITEUR, COMPTE_CL4, "
        "RECEPTION_ID, NB_PIECES) SELECT seq, '0750001A', CONCAT('F', seq), IF(seq <= 1000, 30, 15), "
        "CONCAT('CLIENT ', seq), '4111', 1, 1 FROM seq_1_to_1500",
        "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, FACTURE_EXT_ID, IMPUTATION_ID, MONTANT) "
        "SELECT 100000 + seq, 1 + (seq - 1) MOD 1500, 1 + (seq * 13) MOD 400, 15 FROM seq_1_to_2500",
        "ANALYZE TABLE ORDRES_RECETTES, RECETTES_SAISIES, RECETTES_IMPUTATIONS, MEMOIRES, FACTURES_EXT, IMPUTATIONS",
    });

    bench::SessionPilvo session(tdb);
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;
    // Later than the last prepared slip, whose date is 2024-01-01 plus 50 days, that is 20
    // February 2024.
    s.dateTravail = QDate(2024, 12, 31);

    // Set to 1 by a failed check below; the remaining figures are still measured and printed.
    int code = 0;
    {
        // Declared in an inner block so that it is destroyed before the session whose module and
        // context it was given.
        TdmBordereauxRecette bordereaux(dm, s);
        // The tree of slips is built before the timer starts, so its cost is not part of the
        // generation figure.
        bordereaux.ConstruireArbreBordereaux();
        QElapsedTimer t;
        t.start();
        // The callback receives an identifier and accepts it at once, so no printing work enters
        // the measure.
        const TResultatGeneration r = bordereaux.EditionBordereau([](std::int64_t) { return true; });
        const double generation = Secondes(t);
        // Counted after the duration is taken, and on the slip just created, so the 50 prepared
        // slips do not add to the number.
        const long long ordres = db::ScalarInteger(dm.MyConnection(),
                                                   QStringLiteral("SELECT COUNT(*) FROM ORDRES_RECETTES WHERE BORDEREAU_ID = :B"),
                                                   {{QStringLiteral("B"), r.bordereauId}});
        std::printf("generation over 5 000 items (8 000 lines): %.3f s, %lld orders\n", generation, ordres);
        if (r.issue != TIssueGeneration::Cree) code = 1;

        // Left at its defaults, this selection serves both the grid here and the printed list
        // further down.
        TSelectionOrdres tout;
        t.restart();
        // Cleared first so that the total printed below cannot be a value left by earlier work.
        bordereaux.TotalGrille = Currency();
        bordereaux.DefinirRequeteGrilleVisu(tout);
        const double premier = Secondes(t);
        // The row count is what the query holds at this point, not the size of the selection: the
        // grid is read by pages, and nothing has asked for the rest yet.
        std::printf("grid first page and total: %.3f s, %d rows held, total %s\n", premier,
                    bordereaux.tqGrilleVisu.RecordCount(), qPrintable(bordereaux.TotalGrille.toString(2)));
        if (!bordereaux.tqGrilleVisu.Active()) code = 1;
        t.restart();
        // The definition above left the query open, so it has to be closed for the next call to
        // run it again. This isolates the page from the total, but on data that has just been
        // read, so the server's caches may already be warm.
        bordereaux.tqGrilleVisu.Close();
        bordereaux.tqGrilleVisu.Open();
        std::printf("of which the first page alone: %.3f s\n", Secondes(t));

        TSelectionOrdres montant;
        // Prepared amounts are 10 + seq MOD 997, so 500 needs a remainder of 490: orders 490, 1487
        // and so on up to 49343, which makes 50 of the prepared orders. Changing the amount
        // formula or this value changes the number of rows read.
        montant.type = slMontant;
        montant.valeur = QStringLiteral("500.00");
        t.restart();
        bordereaux.TotalGrille = Currency();
        bordereaux.DefinirRequeteGrilleVisu(montant);
        // Fetches the rows beyond the first page before the clock is read; without it the figure
        // would cover one page at most.
        bordereaux.tqGrilleVisu.FetchAll();
        const double parMontant = Secondes(t);
        std::printf("grid selected by amount, read whole: %.3f s, %d rows\n", parMontant,
                    bordereaux.tqGrilleVisu.RecordCount());

        t.restart();
        // Unlike the grid's definition, this one is followed by an explicit opening, and both are
        // inside the measure.
        bordereaux.DefinirRequeteEditionListe(tout);
        bordereaux.tqEditionListe.Open();
        const double liste = Secondes(t);
        std::printf("printed list read whole: %.3f s, %d rows\n", liste, bordereaux.tqEditionListe.RecordCount());

        // The result lines are grouped at the end, apart from the readable ones, under the names
        // listed at the top of the file.
        std::printf("TIME revenue-generation-5e3 %.3f\n", generation);
        std::printf("TIME revenue-grid-first-5e4 %.3f\n", premier);
        std::printf("TIME revenue-grid-amount-5e4 %.3f\n", parMontant);
        std::printf("TIME revenue-list-5e4 %.3f\n", liste);
    }
    return code;
}
