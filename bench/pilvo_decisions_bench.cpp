// The decision entry over a large budget: 2 000 budget lines, 500 operations still being entered and
// 9 500 of applied decisions (20 000 operation lines in all). Timed: the emitting and receiving line
// lists of 100 operations with the credit still available on each line, the panel's available amount
// on 200 budget lines, and the per-service balance over the 20 000 lines. Run through scripts/bench.
//   Prints TIME decisions-lines-100-of-500, TIME decisions-available-200, TIME decisions-deltas-20000.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "pilvo/budget_decisions/decision_model.h"
#include "pilvo/budget_decisions/decision_panel.h"
#include "platform/db/statement.h"

using namespace qor;
using namespace qor::pilvo::budget_decisions;

using qor::bench::Secondes;

// The rows are loaded through admin and the measured code works through dm's own connection. One
// timer t serves the three measures: it is started or restarted just before each and read before
// the results are printed, so console output is not counted.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    admin->Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, TYPE_STRUCTURE) "
                   "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)");
    // Rows go in with foreign keys unchecked until the setting is put back to 1 below. Putting it
    // back does not check the rows already loaded, so the database does not report a wrong parent
    // id in these statements.
    admin->Execute("SET FOREIGN_KEY_CHECKS = 0");
    // 20 reference services with an expense and a revenue service each, 40 domains, 50 activities.
    admin->Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE) "
                   "SELECT seq, '0750001A', CONCAT('S', seq), CONCAT('Service ', seq), IF(seq = 20, 'Z', 'G') FROM seq_1_to_20");
    // Expense services take ids 1 to 20 and revenue services 101 to 120, over the same references.
    // The budget lines below rely on that offset.
    admin->Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION, CREDITS) "
                   "SELECT seq, seq, 'D', 10000 FROM seq_1_to_20 UNION ALL SELECT 100 + seq, seq, 'R', 10000 FROM seq_1_to_20");
    admin->Execute("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, RESERVE) "
                   "SELECT seq, '0750001A', CONCAT('DOM', seq), CONCAT('Domaine ', seq), 'N' FROM seq_1_to_40");
    admin->Execute("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, RESERVE) "
                   "SELECT seq, '0750001A', CONCAT('0A', LPAD(seq, 3, '0')), CONCAT('Activité ', seq), 'N' FROM seq_1_to_50");
    // 2 000 budget lines: 1 800 of expenses, 200 of revenues.
    admin->Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, BUDGETISE, CHARGES_BRUTES) "
                   "SELECT seq, 1 + seq MOD 20, 1 + seq MOD 40, 1 + seq DIV 40 MOD 50, 1000 + seq, seq MOD 100 "
                   "FROM seq_1_to_1800");
    // DIV and MOD have the same precedence and apply left to right, here as for the expense lines:
    // seq 85 gives service 106, domain 6 and activity 3. As 20 divides 40, a domain goes with one
    // revenue service, and each such service has two domains (106 has 6 and 26).
    admin->Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, BUDGETISE) "
                   "SELECT 1800 + seq, 101 + seq MOD 20, 1 + seq MOD 40, 1 + seq DIV 40 MOD 50, 500 FROM seq_1_to_200");
    // 10 000 operations of two lines: 9 500 in 95 applied decisions, 500 pending.
    admin->Execute("INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, DATE_VALIDATION, EDITION_CA, EDITION_AC) "
                   "SELECT seq, '0750001A', seq, 'I', '2024-02-01', 'A', 'N' FROM seq_1_to_95");
    admin->Execute("INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE, REFERENCE) "
                   "SELECT seq, '0750001A', 'M', CONCAT('Opération ', seq) FROM seq_1_to_10000");
    // Operations 1 to 100 go to decision 1 and 9401 to 9500 to decision 95. From 9501 on DBM_ID is
    // NULL, which is what makes an operation pending, so the loop over operations below must start
    // there.
    admin->Execute("INSERT INTO OPERATIONS_DBM (OPERATION_ID, DBM_ID, CODE_OPERATION_ID, IO, NUMERO) "
                   "SELECT seq, IF(seq <= 9500, 1 + (seq - 1) DIV 100, NULL), IF(seq MOD 2 = 0, 33, 22), 'N', seq "
                   "FROM seq_1_to_10000");
    admin->Execute("INSERT INTO LIGNES_OPERATIONS (LIGNE_OPERATION_ID, OPERATION_ID, IMPUTATION_ID, SENS, MONTANT, NUMERO) "
                   "SELECT 2 * seq - 1, seq, 1 + (seq * 7) MOD 2000, 'E', 10, 1 FROM seq_1_to_10000 UNION ALL "
                   "SELECT 2 * seq, seq, 1 + (seq * 7 + 1000) MOD 2000, 'R', 10, 2 FROM seq_1_to_10000");
    admin->Execute("SET FOREIGN_KEY_CHECKS = 1");
    // The statistics are refreshed once the bulk load is over, so that the optimizer plans the
    // timed queries on the real table sizes.
    admin->Execute("ANALYZE TABLE IMPUTATIONS, LIGNES_OPERATIONS, OPERATIONS_DBM, OPERATIONS, DBM");
    qor::bench::PurgerJournalPreparation(*admin);

    TdmMain dm;
    dm.OpenConnection(tdb.AppParams());
    SessionContext s = SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 1);
    s.anneeExercice = 2024;
    s.dateTravail = QDate(2024, 3, 15);
    ScriptedMessageDialog box;
    // Declared after box, so it is destroyed first and box outlives it.
    ScopedMessageDialog scope(box);

    TDBMSaisie saisie(dm, s);
    QElapsedTimer t;
    t.start();
    // Opening the operation list is part of the first measure, together with the 200 line lists
    // that follow.
    saisie.OuvrirOperations(0, 0, false);
    int lignes = 0;
    for (int op = 9501; op <= 9600; ++op) {
        saisie.RafraichirEmettrices(op, QString());
        saisie.RafraichirReceptrices(op, QString());
        // The counts are added inside the loop because the same two datasets are refilled for each
        // operation.
        lignes += saisie.tqEmettrices.RecordCount() + saisie.tqReceptrices.RecordCount();
    }
    const double listes = Secondes(t);
    std::printf("lines of 100 of the 500 pending operations (%d operations listed, %d lines): %.3f s\n",
                saisie.tqOperations.RecordCount(), lignes, listes);
    std::printf("TIME decisions-lines-100-of-500 %.3f\n", listes);

    TDBPanelImputationDBM panel;
    panel.SetConnection(&dm.MyConnection());
    TCodeOperation code;
    // The same code as the odd-numbered operations loaded above.
    code.CodeOperationID = 22;
    code.ServiceEmetteur = code.ServiceRecepteur = QLatin1Char('T');
    panel.Initialiser(QStringLiteral("0750001A"), &code, TPanelLineSide::tdsReception, TPanelSide::tdsDepenses, -1, 1, 0,
                      -1, -1, -1, {}, {});
    t.restart();
    Currency total;
    int calculs = 0;
    for (int i = 0; i < 200 && panel.Service.Count() > 0; ++i) {
        panel.Choisir(panel.Service, i % (panel.Service.Count() - 1));
        // A service may leave the domain list empty until the domain field is entered. One that
        // still has no domain is skipped, which also keeps the modulo on the domain count from
        // dividing by zero.
        if (panel.Domaine.Count() == 0) panel.DoDomaineEnter();
        if (panel.Domaine.Count() == 0) continue;
        panel.Choisir(panel.Domaine, i % panel.Domaine.Count());
        // The activity field is entered only once a domain is chosen. An empty activity list does
        // not skip the turn: the amount is then computed without choosing an activity.
        panel.DoActiviteEnter();
        if (panel.Activite.Count() > 0) panel.Choisir(panel.Activite, i % panel.Activite.Count());
        total = total + panel.CalculerDisponible();
        // Skipped turns are not counted, so calculs can be lower than 200; the printed count, not
        // the TIME label, tells how many amounts were computed.
        ++calculs;
    }
    const double disponibles = Secondes(t);
    std::printf("available amount of %d choices (with their lists): %.3f s (sum %s)\n", calculs, disponibles,
                qPrintable(total.toString(2)));
    std::printf("TIME decisions-available-200 %.3f\n", disponibles);

    t.restart();
    const auto deltas = saisie.CalculerDeltas();
    const double equilibre = Secondes(t);
    std::printf("per-service balance over 20 000 lines: %.3f s, %d services out of balance\n", equilibre,
                deltas->Count());
    std::printf("TIME decisions-deltas-20000 %.3f\n", equilibre);
    // Each of the 100 operations has one emitting and one receiving line, hence 200. The timings,
    // the sum and the number of unbalanced services do not affect the exit code.
    return lignes == 200 && calculs > 0 ? 0 : 1;
}
