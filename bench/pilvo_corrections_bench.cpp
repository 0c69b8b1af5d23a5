// The corrections: the liquidation-line combo of a mandate of 2 000 lines (each line's reversable
// amount read by the server's function within one statement), the pending reversements' and
// re-imputations' lists over 20 000 rows each (their first page through the PagedQuery, then the whole
// list), and a validation run numbering 2 000 budgetary re-imputations in one transaction. Run through
// scripts/bench.
//   Prints TIME corrections-combo-2e3, corrections-reversements-page-2e4, corrections-reversements-2e4,
//   corrections-reimputations-page-2e4, corrections-reimputations-2e4 and corrections-validation-2e3,
//   and checks the counts.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "bench_support.h"
#include "pilvo/corrections/reimputations/reimputations.h"
#include "pilvo/corrections/reversements/reversements.h"
#include "pilvo/shell/main_services.h"
#include "platform/db/paged_query.h"
#include "platform/db/statement.h"

using namespace qor;
using qor::bench::Secondes;

// Fills the correction tables, then times the read-only work first and the validation run last,
// all on one session. The combo and the two lists go through bench::Meilleur, with lambdas that
// leave their row counts in local variables; the validation is timed once with a plain timer. The
// figures are printed as they come and again as TIME lines. The exit code then tells whether the
// four counts match the seeded data, so a wrong result shows up even when the times look normal.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    const char* const preparation[] = {
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, COMPTA_BUD, "
        "TYPE_STRUCTURE) VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 'O', 1)",
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) VALUES "
        "(1, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1)",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (11, 1, 'D')",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (100, '0750001A', 'PEDA', 'Pédagogie'), "
        "(101, '0750001A', 'SCIE', 'Sciences')",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (200, '0750001A', '0LAB', 'Laboratoires')",
        "INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES (6068, '6068', 'Fournitures', 'D'), "
        "(6064, '6064', 'Fournitures administratives', 'D')",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1, 6068, '0750001A'), (2, 6064, '0750001A')",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, BUDGETISE) VALUES "
        "(1, 11, 100, 200, 1, 'O', 10000000), (2, 11, 101, 200, 1, 'O', 0), (3, 11, 100, 200, 2, 'O', 0)",
        "INSERT IGNORE INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID) VALUES (900001, '00001A', "
        "'DUPONT', 2)",
        "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_MANDATEMENT, DATE_EDITION) VALUES "
        "(500, '0750001A', 1, 'MD', '2024-03-01', '2024-03-01')",
        "INSERT INTO MANDATS (MANDAT_ID, ETABLISSEMENT_ID, BORDEREAU_ID, NUMERO, EDITE, MONTANT) VALUES "
        "(600, '0750001A', 500, 1, 'O', 0), (601, '0750001A', 500, 2, 'O', 0)",
        // Liquidation 700 of 2 000 lines (the combo's mandate), liquidation 701 of 20 000 lines (the
        // re-imputations' sources).
        "INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, ORIGINE, DATE_SAISIE, MANDAT_ID) "
        "VALUES (700, '0750001A', 1, 900001, 'I', '2024-02-20', 600), (701, '0750001A', 2, 900001, 'I', '2024-02-21', 601)",
        "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT, MANDAT_ID) "
        "SELECT 1000000 + seq, 700, 1, 10 + seq MOD 90, 600 FROM seq_1_to_2000",
        "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT, MANDAT_ID) "
        "SELECT 2000000 + seq, 701, 1, 100, 601 FROM seq_1_to_20000",
        "INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE) VALUES (700, 700, 'N'), "
        "(701, 701, 'N')",
        // 20 000 pending reversements without prior mandate.
        "INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, MONTANT, IMPUTATION_ID, DATE_SAISIE, "
        "REFERENCE, NB_PIECES, NO_FACTURE, MARCHE) SELECT 3000000 + seq, '0750001A', 900001, 1 + seq MOD 50, 1, "
        "DATE_ADD('2024-01-01', INTERVAL seq MOD 70 DAY), CONCAT('Avoir ', seq), 1, CONCAT('AV-', seq), 'N' FROM seq_1_to_20000",
        // 20 000 pending re-imputations, one per source line, each with one receiving line: the first
        // 2 000 budgetary (another domain), the others onto another account.
        "INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, BUDGETAIRE, LIQUIDATION_IMPUTATION_ID) SELECT 4000000 + seq, 1, "
        "IF(seq <= 2000, 'O', 'N'), 2000000 + seq FROM seq_1_to_20000",
        "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT, REIMPUTATION_ID) "
        "SELECT 5000000 + seq, 701, IF(seq <= 2000, 2, 3), 40, 4000000 + seq FROM seq_1_to_20000",
        "UPDATE IMPUTATIONS SET CHARGES_BRUTES = 222000 WHERE IMPUTATION_ID = 1",
    };
    for (const char* s : preparation) admin->Execute(QString::fromUtf8(s));
    bench::PurgerJournalPreparation(*admin);

    bench::SessionPilvo session(tdb);
    TdmMain& dm = session.dm;
    // Both objects work on the session's single data module, as does the validation further down,
    // so all the steps see the same database.
    pilvo::reversements::TdmReversements rev(dm, session.s, {});
    pilvo::reimputations::TdmReimputations reimp(dm, session.s, {});

    std::size_t lignes = 0;
    // 600 is the mandate of liquidation 700, the one with 2 000 lines. The lambda assigns the
    // count instead of adding to it, so calling it again leaves the same value.
    const double combo = bench::Meilleur([&] { lignes = rev.RemplirComboLiquidations(600, true).size(); });
    std::printf("liquidation-line combo of a 2 000-line mandate: %zu lines, %.3f s\n", lignes, combo);

    // Each list has its own paged query, declared outside the lambdas so that it outlives the
    // timed calls and is reused if they are repeated.
    db::PagedQuery pageRev(&dm.MyConnection()), pageReimp(&dm.MyConnection());
    const double premiereRev = bench::Meilleur([&] { rev.DefinirRequeteGrilleVisu(pageRev, 0, QString(), 1); });
    std::size_t nbRev = 0;
    // The whole list is built in memory and only its size is kept, so the time covers producing
    // all 20 000 rows and the count can be checked at the end.
    const double toutRev = bench::Meilleur([&] { nbRev = rev.Liste(0, QString(), 0).size(); });
    std::printf("pending reversements: first page %.3f s, %zu rows %.3f s\n", premiereRev, nbRev, toutRev);
    const double premiereReimp = bench::Meilleur([&] { reimp.DefinirRequeteGrilleVisu(pageReimp, 0, QString(), 0, 1); });
    std::size_t nbReimp = 0;
    // This count includes the 2 000 budgetary re-imputations that are still pending, so the list
    // has to be read before the validation run numbers them.
    const double toutReimp = bench::Meilleur([&] { nbReimp = reimp.Liste(0, QString(), 0, 0).size(); });
    std::printf("pending re-imputations: first page %.3f s, %zu rows %.3f s\n", premiereReimp, nbReimp, toutReimp);

    QElapsedTimer t;
    t.start();
    // Timed once, without bench::Meilleur, because the run changes what it works on:
    // re-imputations numbered by a first call would no longer be waiting for a second. Building
    // the MainServices object is part of the time.
    const int valides = pilvo::MainServices(dm, session.s).ValiderReimputations();
    const double validation = Secondes(t);
    std::printf("validation run of %d budgetary re-imputations: %.3f s\n", valides, validation);

    // The TIME lines come before the check, so the figures are printed even when the program ends
    // with code 1.
    std::printf("TIME corrections-combo-2e3 %.3f\n", combo);
    std::printf("TIME corrections-reversements-page-2e4 %.3f\n", premiereRev);
    std::printf("TIME corrections-reversements-2e4 %.3f\n", toutRev);
    std::printf("TIME corrections-reimputations-page-2e4 %.3f\n", premiereReimp);
    std::printf("TIME corrections-reimputations-2e4 %.3f\n", toutReimp);
    std::printf("TIME corrections-validation-2e3 %.3f\n", validation);
    // The && chain is evaluated before the ?:, so the code is 0 only when the four counts are all
    // right. The validation is expected to number 2 000 of the 20 000 re-imputations, the ones
    // seeded with BUDGETAIRE 'O'.
    return lignes == 2000 && nbRev == 20000 && nbReimp == 20000 && valides == 2000 ? 0 : 1;
}
