// The liquidations list of an establishment with 10 000 liquidations awaiting their mandate (two
// budget lines each, 1 000 suppliers, a quarter of them paid to a payee) and 10 000 mandated ones:
// the first screen of the list, the whole list read to its end, the list restricted to one service's
// user, and the detailed list the prints read. Run through scripts/bench.
//   Prints TIME liquidations-list-first-1e4, liquidations-list-refresh-1e4, liquidations-list-all-1e4,
//   liquidations-list-restricted-1e4
//   and liquidations-detail-1e4.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "pilvo/expenses/liquidations/liquidations.h"

using namespace qor::pilvo::liquidations;

using namespace qor;
using namespace qor::pilvo;
using qor::bench::Secondes;

// Fills the tables through the preparation connection, then times the list module on the scripted
// session. The exit code reflects a single check, the row count of the whole unrestricted list;
// the timings themselves are only printed.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    admin->Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, TYPE_STRUCTURE) "
                   "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)");
    // Services, domains, activities and accounts take identifiers from 5201 up, so the budget
    // lines below can reach them with 5201 + seq MOD n. Changing a row count here means changing
    // the matching MOD there.
    admin->Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, "
                   "ORDRE) SELECT 5200 + seq, '0750001A', CONCAT('S', seq), CONCAT('Service ', seq), 'G', seq "
                   "FROM seq_1_to_4");
    admin->Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) SELECT 5200 + seq, 5200 + seq, "
                   "'D' FROM seq_1_to_4");
    admin->Execute("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) SELECT 5200 + seq, '0750001A', "
                   "CONCAT('D', seq), CONCAT('Domaine ', seq) FROM seq_1_to_10");
    admin->Execute("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) SELECT 5200 + seq, '0750001A', "
                   "CONCAT('A', seq), CONCAT('Activité ', seq) FROM seq_1_to_20");
    admin->Execute("INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) SELECT 5200 + seq, "
                   "CONCAT('6052', seq), CONCAT('Compte ', seq) FROM seq_1_to_5");
    admin->Execute("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) SELECT 5200 + seq, 5200 + seq, "
                   "'0750001A' FROM seq_1_to_5");
    admin->Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, BUDGETISE) "
                   "SELECT seq, 5201 + seq MOD 4, 5201 + seq MOD 10, 5201 + seq MOD 20, 5201 + seq MOD 5, 100000 "
                   "FROM seq_1_to_400");
    // RIB_OK is 'N' for each seventh supplier, 142 of the 1,000. LPAD gives the IBAN a fixed
    // length: 4 characters and 23 digits.
    admin->Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, RIB_OK, IBAN) "
                   "SELECT seq, CONCAT(LPAD(seq, 5, '0'), 'A'), CONCAT('FOURNISSEUR ', seq), 1, "
                   "IF(seq MOD 7 = 0, 'N', 'O'), CONCAT('FR76', LPAD(seq, 23, '0')) FROM seq_1_to_1000");
    admin->Execute("INSERT INTO TIERS (TIERS_ID, RAISON_SOCIALE, VILLE) SELECT seq, CONCAT('TIERS ', seq), 'PARIS' "
                   "FROM seq_1_to_250");
    // Ties supplier 4 to payee 1, supplier 8 to payee 2 and so on up to supplier 1000 and payee
    // 250. The suppliers and payees must be there first.
    admin->Execute("INSERT INTO RECOUVRE (FOURNISSEUR_ID, TIERS_ID, RIB_OK) SELECT seq * 4, seq, 'O' FROM seq_1_to_250");
    // Only identifiers above 10,000 get a MANDAT_ID, so half of the 20,000 rows are waiting; the
    // count checked after the full read rests on that split. The entry dates run over 300 days,
    // from 1 January to 26 October 2024, and the four origins take turns.
    admin->Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, TIERS_ID, ORIGINE, "
                   "PARTIELLE, REFERENCE, NB_PIECES, DATE_SAISIE, MANDAT_ID, DEMATERIALISE) SELECT seq, '0750001A', seq, "
                   "1 + seq MOD 1000, IF(seq MOD 4 = 0 AND (1 + seq MOD 1000) MOD 4 = 0, (1 + seq MOD 1000) DIV 4, NULL), "
                   "ELT(1 + seq MOD 4, 'I', 'D', 'M', 'R'), 'T', CONCAT('Référence ', seq), 1, "
                   "DATE_ADD('2024-01-01', INTERVAL seq MOD 300 DAY), IF(seq > 10000, seq, NULL), 'N' "
                   "FROM seq_1_to_20000");
    admin->Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, "
                   "MONTANT) SELECT seq, 1 + (seq - 1) DIV 2, 1 + (seq * 7) MOD 400, 10 + seq MOD 997 "
                   "FROM seq_1_to_40000");
    admin->Execute("INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE) "
                   "SELECT seq, seq, 'N' FROM seq_1_to_20000");
    // Restriction 52 covers three of the four services. Service 5204 is left out, so an odd
    // liquidation has one line inside the restriction and one outside, while an even one lies
    // wholly inside.
    admin->Execute("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (52, 5201), (52, 5202), "
                   "(52, 5203)");
    // Refreshes the optimizer's statistics after the bulk inserts; with stale ones the plans, and
    // so the timings, could vary from run to run.
    admin->Execute("ANALYZE TABLE LIQUIDATIONS, LIQUIDATIONS_IMPUTATIONS, IMPUTATIONS, FOURNISSEURS");
    qor::bench::PurgerJournalPreparation(*admin);

    // The session owns the data module and the context; dm and s are only references into it, so
    // it must stay alive as long as the list module below.
    bench::SessionPilvoScriptee session(tdb);
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;

    // A wrong row count sets this instead of returning at once, so the remaining figures are still
    // measured and printed.
    int code = 0;
    {
        // Lives in its own block, so it is destroyed before the session it refers to.
        TdmLiquidations liquidations(dm, s);
        QElapsedTimer t;
        t.start();
        // Inside the timed part on purpose: the refresh below starts with the same call, which
        // keeps the two figures comparable.
        dm.RafraichirInstantane();
        liquidations.DefinirRequeteGrilleVisu(slTout, QString(), false, {}, {}, {}, olToutes, tlFournisseur);
        // Only opens the query. The rows that follow are read by FetchAll further down, under a
        // figure of their own.
        liquidations.qrGrilleVisu.Open();
        // Taken before the printf, so that console output stays out of the measure.
        const double premier = Secondes(t);
        std::printf("first screen of the list (sorted by supplier): %.3f s, %d rows\n", premier,
                    liquidations.qrGrilleVisu.RecordCount());
        // A refresh: the list built and opened again, as the window does after a save.
        t.restart();
        dm.RafraichirInstantane();
        liquidations.DefinirRequeteGrilleVisu(slTout, QString(), false, {}, {}, {}, olToutes, tlFournisseur);
        liquidations.qrGrilleVisu.Open();
        const double rafraichi = Secondes(t);
        std::printf("refresh of the list (first screen again): %.3f s\n", rafraichi);
        t.restart();
        // Continues from the query the refresh has just opened: this figure covers reading the
        // remaining rows and computing the total, but neither building nor opening the list.
        liquidations.qrGrilleVisu.FetchAll();
        const Currency total = liquidations.TotalListe();
        const double tout = Secondes(t);
        std::printf("whole list and its total: %.3f s, %d rows, total %s\n", tout,
                    liquidations.qrGrilleVisu.RecordCount(), qPrintable(total.toString()));
        // Exactly the waiting half must come back. More rows would mean that mandated liquidations
        // got in or that the joins multiplied rows, for instance by the two budget lines of each
        // liquidation.
        if (liquidations.qrGrilleVisu.RecordCount() != 10000) code = 1;

        t.restart();
        // Uses a separate query object, qrListeLiquidations, so the grid's query stays as it was.
        // The time covers building and opening it, and its row count is printed without being
        // checked.
        liquidations.DefinirRequeteListe(slTout, QString(), false, olToutes, tlFournisseur);
        liquidations.qrListeLiquidations.Open();
        const double detail = Secondes(t);
        std::printf("detailed list (the prints' rows): %.3f s, %d rows\n", detail,
                    liquidations.qrListeLiquidations.RecordCount());

        // The restricted user is created only now, after the unrestricted measures, and before the
        // timer is restarted, so these inserts count in no figure.
        admin->Execute("INSERT INTO PROFILS (PROFIL_ID, LIBELLE) VALUES (5201, 'Gestion')");
        admin->Execute("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (5201, 'RESTREINT')");
        // This row links the user to restriction 52 for the establishment; it must exist before
        // Charger is called for that user and establishment.
        admin->Execute("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID, RESTRICTION_SERVICE_ID) "
                       "VALUES (5201, '0750001A', 5201, 52)");
        // Must come before the list is defined again, because the query opened earlier was built
        // without these restrictions.
        liquidations.SetRestrictions(TRestrictions::Charger(dm.MyConnection(), 5201, QStringLiteral("0750001A")));
        t.restart();
        // Sorted by number here, where the earlier lists are sorted by supplier: the gap between
        // the two figures reflects the order as well as the restriction. This figure covers
        // building, opening and the full read together.
        liquidations.DefinirRequeteGrilleVisu(slTout, QString(), false, {}, {}, {}, olToutes, tlNumero);
        liquidations.qrGrilleVisu.Open();
        liquidations.qrGrilleVisu.FetchAll();
        const double restreinte = Secondes(t);
        std::printf("whole list for a user restricted to three services: %.3f s, %d rows\n", restreinte,
                    liquidations.qrGrilleVisu.RecordCount());

        // The figures are printed together at the end, in the scripts' TIME format, even when the
        // row count was wrong; the exit code alone tells the failure.
        std::printf("TIME liquidations-list-first-1e4 %.3f\n", premier);
        std::printf("TIME liquidations-list-refresh-1e4 %.3f\n", rafraichi);
        std::printf("TIME liquidations-list-all-1e4 %.3f\n", tout);
        std::printf("TIME liquidations-list-restricted-1e4 %.3f\n", restreinte);
        std::printf("TIME liquidations-detail-1e4 %.3f\n", detail);
    }
    return code;
}
