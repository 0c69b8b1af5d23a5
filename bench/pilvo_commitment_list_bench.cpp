// The commitments list opened for a restricted user over 10 000 open commitments (30 000 budget
// lines on 1 000 budget lines of ten services, one service outside the user's restriction): the list's
// statement and its first page, the grid model bound to it, the total of the amounts (a server sum)
// and the whole list read through. Run through scripts/bench.
//   Prints TIME commitment-list-open-1e4, commitment-list-total-1e4 and commitment-list-all-1e4.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/ui/dataset_model.h"
#include "pilvo/expenses/commitments/commitments.h"

using namespace qor::pilvo::commitments;

using namespace qor;
using qor::bench::Secondes;
using namespace qor::pilvo;

// Prepares the tables, then opens the commitments list three times and times three steps on it in
// turn: opening, summing the amounts, and reading the remaining rows. The steps share one dataset,
// tqGrilleVisu, owned by a TdmEngagements built anew for each pass, so their order is part of what
// is measured. The best of the three passes is kept for each step separately, so the three printed
// times may come from different passes.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::BasePreparee(tdb, {
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, TYPE_STRUCTURE, EPCP) "
        "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1, 'O')",
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
        "SELECT seq, '0750001A', CONCAT('S', seq), CONCAT('Service ', seq), 'G', seq FROM seq_1_to_10",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) SELECT seq, seq, 'D' FROM seq_1_to_10",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) "
        "SELECT seq, '0750001A', CONCAT('D', seq), CONCAT('Domaine ', seq) FROM seq_1_to_10",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) "
        "SELECT seq, '0750001A', CONCAT('A', seq), CONCAT('Activité ', seq) FROM seq_1_to_10",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, BUDGETISE) "
        "SELECT seq, 1 + seq DIV 100, 1 + (seq DIV 10) MOD 10, 1 + seq MOD 10, 1000000 FROM seq_0_to_999",
        "INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) "
        "SELECT seq, CONCAT('F', LPAD(seq, 5, '0')), CONCAT('FOURNISSEUR ', seq) FROM seq_1_to_2000",
        "INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID) "
        "SELECT '0750001A', CONCAT('F', LPAD(seq, 5, '0')), seq FROM seq_1_to_2000",
        "INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, NUMERO, DATE_SAISIE, REFERENCE, FOURNISSEUR_ID, "
        "LIQUIDATION_TOTALE, MARCHE) SELECT seq, '0750001A', CONCAT('E', seq), '2024-01-01' + INTERVAL seq MOD 300 DAY, "
        "CONCAT('Commande ', seq), 1 + seq MOD 2000, 'N', 'N' FROM seq_1_to_10000",
        // Three lines a commitment on three budget lines of one service; service 10 is outside the
        // user's restriction.
        "INSERT INTO ENGAGEMENT_IMPUTE (ENGAGEMENT_ID, IMPUTATION_ID, MONTANT, MONTANT_DISPONIBLE) "
        "SELECT E.seq, (E.seq MOD 10) * 100 + (E.seq * 7 + L.seq * 31) MOD 100, 10 + E.seq MOD 90, 10 + E.seq MOD 90 "
        "FROM seq_1_to_10000 E JOIN seq_0_to_2 L",
        "INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) SELECT 5, seq FROM seq_1_to_9",
        "ANALYZE TABLE ENGAGEMENTS, ENGAGEMENT_IMPUTE, IMPUTATIONS, FOURNISSEURS, PROFILS_POUR_SERVICES",
    });

    bench::SessionPilvoScriptee session(tdb);
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;

    // Starting far above any real time lets the first pass replace each value through std::min.
    double ouvrir = 1e9, total = 1e9, tout = 1e9;
    int lignes = 0;
    Currency somme;
    for (int essai = 0; essai < 3; ++essai) {
        TdmEngagements engagements(dm, s);
        // 5 is the RESTRICTION_SERVICE_ID seeded above with services 1 to 9. The two zeros stand
        // where the domain and activity restrictions go, and no profile rows are seeded for those.
        engagements.SetRestrictions(5, 0, 0, false);
        DatasetTableModel modele;
        TSelectionEngagements selection;
        selection.origine = oeIndifferente;
        selection.tri = teChronologique;
        QElapsedTimer t;
        t.start();
        // The refresh falls inside the timed part, so the opening figure includes it.
        dm.RafraichirInstantane();
        engagements.DefinirRequeteGrilleVisu(selection);
        engagements.tqGrilleVisu.Open();
        modele.SetDataset(&engagements.tqGrilleVisu);
        ouvrir = std::min(ouvrir, Secondes(t));
        t.restart();
        // Asked for before FetchAll, while the dataset has only been opened, so the sum is not
        // helped by rows already read in full.
        somme = engagements.tqGrilleVisu.Sum(QStringLiteral("MONTANT"));
        total = std::min(total, Secondes(t));
        t.restart();
        // The timer restarted after the opening, so this figure leaves out the first page. Opening
        // and reading the whole list takes the sum of both times.
        engagements.tqGrilleVisu.FetchAll();
        tout = std::min(tout, Secondes(t));
        lignes = engagements.tqGrilleVisu.RecordCount();
        // The model lets go of the dataset before the pass ends, because the dataset is destroyed
        // with engagements.
        modele.SetDataset(nullptr);
    }
    std::printf("list opened (first page, model bound): %.3f s\n", ouvrir);
    std::printf("total of the amounts: %.3f s (%s)\n", total, qPrintable(somme.toString()));
    std::printf("whole list read: %.3f s, %d rows\n", tout, lignes);
    std::printf("TIME commitment-list-open-1e4 %.3f\n", ouvrir);
    std::printf("TIME commitment-list-total-1e4 %.3f\n", total);
    std::printf("TIME commitment-list-all-1e4 %.3f\n", tout);
    return 0;
}
