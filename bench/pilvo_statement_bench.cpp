// Pilvo's statement of credit openings over a budget of 2 000 budget lines (20 services, 50 domains,
// 100 activities, 25 accounts) and 50 000 budget operations of every origin (decisions of the
// authorising officer, modification decisions of seven types, control-authority entries, some not yet
// validated): the statement by budget line, the recapitulation by service, the history of all services,
// and the detailed statement laid out as a document. Run through scripts/bench
// (QT_QPA_PLATFORM=offscreen).
#include <QElapsedTimer>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "pilvo/statements/statement_reports.h"
#include "pilvo/statements/statement_tables.h"
#include "platform/db/statement.h"
#include "platform/report/document.h"

using namespace qor::pilvo::statements;

using namespace qor;
using namespace qor::pilvo;

namespace {

// Fills one establishment with a synthetic budget, times four ways of reading it back, and prints
// the timings only if the statement proves right. creerBudget inserts every row by SQL, then main
// runs the four measurements five times through a single TdmEtatsBudget. The document is laid out
// from the table the same run has just read, so the detailed statement has to come first. After
// the loop, the last run's grand total is compared with a sum made by the server. kEtab has to
// stay equal to the establishment code written out in the SQL texts, or the reads would look at
// another establishment than the fill.
const QString kEtab = QStringLiteral("0759998B");

// Builds the rows on the server from the seq_1_to_N sequence tables, so 50 000 operations cost a
// few statements instead of one round trip each. Every value derives from seq, which makes the
// fill the same from one launch to the next. Identifiers begin at 980000, and the count of budget
// lines in main relies on that lower bound.
void creerBudget(db::Connection& c) {
    const QStringList sql{
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
        "SELECT 980000 + seq, '0759998B', CONCAT('S', LPAD(seq, 2, '0')), CONCAT('Service n° ', seq), "
        "ELT(1 + MOD(seq, 3), 'G', 'S', 'Z'), seq FROM seq_1_to_20",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) SELECT 980000 + seq, 980000 + seq, 'D' "
        "FROM seq_1_to_20",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION) "
        "SELECT 980000 + seq, '0759998B', CONCAT('D', LPAD(seq, 3, '0')), CONCAT('Domaine éducatif ', seq), ' ' "
        "FROM seq_1_to_50",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION) "
        "SELECT 980000 + seq, '0759998B', CONCAT('1', LPAD(seq, 4, '0')), CONCAT('Activité ', seq), ' ' "
        "FROM seq_1_to_100",
        "INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) "
        "SELECT 980000 + seq, CONCAT('60', LPAD(seq, 2, '0')), CONCAT('Compte ', seq), 'D' FROM seq_1_to_25",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) "
        "SELECT 980000 + seq, 980000 + seq, '0759998B' FROM seq_1_to_25",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, BUDGETISE) "
        "SELECT 980000 + seq, 980001 + MOD(seq, 20), 980001 + MOD(seq, 50), 980001 + MOD(seq DIV 50, 100), "
        "980001 + MOD(seq, 25), 'O', 1000 FROM seq_0_to_1999",
        "INSERT INTO CODES_OPERATIONS (CODE_OPERATION_ID, TYPE_OPERATION, EMETTEUR_PLUS_MOINS, LIBELLE) "
        "SELECT 980000 + seq, seq, IF(MOD(seq, 2) = 0, 'M', 'P'), CONCAT('Code de type ', seq) FROM seq_1_to_7",
        "INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, DATE_VALIDATION) "
        "SELECT 980000 + seq, '0759998B', seq, IF(MOD(seq, 2) = 0, 'V', 'I'), "
        "IF(seq = 10, NULL, DATE '2024-01-31' + INTERVAL seq DAY) FROM seq_1_to_10",
        // The initial budget, one line each.
        "INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE, DATE_SAISIE) VALUES (980000, '0759998B', 'I', "
        "'2024-01-05')",
        "INSERT INTO OPERATIONS_BI (OPERATION_ID, PROVISOIRE_EXECUTOIRE) VALUES (980000, 'E')",
        "INSERT INTO LIGNES_OPERATIONS (LIGNE_OPERATION_ID, OPERATION_ID, IMPUTATION_ID, SENS, MONTANT) "
        "SELECT 980000 + seq, 980000, 980000 + seq, 'R', 1000 + seq FROM seq_0_to_1999",
        // 50 000 operations: origins D, M, M, M, O in turn, on ten decisions (one not validated).
        "INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE, DATE_SAISIE, REFERENCE) "
        "SELECT 1000000 + seq, '0759998B', ELT(1 + MOD(seq, 5), 'D', 'M', 'M', 'M', 'O'), "
        "DATE '2024-02-01' + INTERVAL MOD(seq, 200) DAY, CONCAT('Opération ', seq) FROM seq_1_to_50000",
        "INSERT INTO OPERATIONS_DBM (OPERATION_ID, DBM_ID, CODE_OPERATION_ID, IO) "
        "SELECT 1000000 + seq, 980001 + MOD(seq, 10), IF(MOD(seq, 5) = 0, 980001, 980001 + MOD(seq, 7)), "
        "IF(MOD(seq, 3) = 0, 'N', 'O') FROM seq_1_to_50000",
        // One line each, emitting or receiving, on a line spread over the budget.
        "INSERT INTO LIGNES_OPERATIONS (LIGNE_OPERATION_ID, OPERATION_ID, IMPUTATION_ID, SENS, MONTANT) "
        "SELECT 1000000 + seq, 1000000 + seq, 980000 + MOD(seq * 7, 2000), IF(MOD(seq, 2) = 0, 'E', 'R'), "
        "MOD(seq, 97) + 0.25 FROM seq_1_to_50000",
    };
    // The list order matters: later statements name identifiers that earlier ones insert, as
    // IMPUTATIONS does with services, domains, activities and accounts.
    for (const QString& s : sql) c.Execute(s);
}

}  // namespace

int main(int argc, char** argv) {
    // Qt needs the application object before fonts and text layout are used, which the document's
    // rendering does in each run.
    QGuiApplication app(argc, argv);
    auto c = qor::testing::TestDatabase::Instance().ConnectApp();
    creerBudget(*c);
    // Kept after the fill and before the first timer, so its cost enters no measurement.
    qor::bench::PurgerJournalPreparation(*c);
    // The operation count includes the single operation that carries the initial budget, so this
    // fill accounts for 50 001, not 50 000.
    std::printf("budget: %lld budget lines, %lld operations\n",
                static_cast<long long>(db::ScalarInteger(*c, "SELECT COUNT(*) FROM IMPUTATIONS WHERE SERVICE_ID >= 980000")),
                static_cast<long long>(db::ScalarInteger(
                    *c, "SELECT COUNT(*) FROM OPERATIONS WHERE ETABLISSEMENT_ID = '0759998B'")));
    TdmEtatsBudget dm(*c, kEtab);
    std::vector<double> detail, recap, historique, document;
    int lignes = 0, elements = 0, mouvements = 0, pages = 0;
    Currency total;
    // Only the durations accumulate over the five runs; the row counts, the page count and the
    // total are overwritten, so the check after the loop sees the last run.
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        // The final check wants all 2 000 lines, over the 20 services, so arguments that narrow
        // this statement would make the bench fail.
        auto table = dm.RemplirEtatCreditsDetail(QLatin1Char('D'), neService, -1, QString());
        detail.push_back(t.nsecsElapsed() / 1e9);
        lignes = table->NombreLignes();
        // Reset in each run, otherwise five runs would add up to five times the statement's total.
        // The summing falls between the lap above and the restart below, so it is not timed.
        total = Currency();
        for (int i = 0; i < lignes; ++i) total += table->Montant(i, QStringLiteral("TOTAL"));

        t.restart();
        elements = dm.RemplirEtatCreditsParNiveau(QLatin1Char('D'), neService)->NombreLignes();
        recap.push_back(t.nsecsElapsed() / 1e9);

        t.restart();
        mouvements = dm.RemplirHistorique(QLatin1Char('D'), -1)->NombreLignes();
        historique.push_back(t.nsecsElapsed() / 1e9);

        // The table is already in hand, so this lap covers creating the report and laying out its
        // pages, not the call that filled the table.
        t.restart();
        ChoixEtat choix;
        TEntetePage entete;
        // Matches the fill, whose entry dates run from 5 January to 18 August 2024.
        entete.exercice = 2024;
        entete.masqueMontant = QStringLiteral("0,.00");
        pages = CreerEtatDetail(*table, entete, choix)->render()->pageCount();
        document.push_back(t.nsecsElapsed() / 1e9);
        std::printf("run %d: statement %.3f s (%d rows), recapitulation %.3f s (%d rows), history %.3f s (%d rows), "
                    "document %.3f s (%d pages)\n",
                    run + 1, detail.back(), lignes, recap.back(), elements, historique.back(), mouvements,
                    document.back(), pages);
    }
    // The statement's grand total against the server's own sum of the counted operations.
    const Currency attendu = db::ScalarCurrency(
        *c,
        "SELECT SUM(CASE WHEN O.ORIGINE = 'I' THEN LO.MONTANT WHEN LO.SENS = 'E' AND CO.EMETTEUR_PLUS_MOINS = 'M' "
        "THEN -LO.MONTANT ELSE LO.MONTANT END) FROM LIGNES_OPERATIONS LO JOIN OPERATIONS O ON O.OPERATION_ID = "
        "LO.OPERATION_ID LEFT JOIN OPERATIONS_DBM OD ON OD.OPERATION_ID = O.OPERATION_ID LEFT JOIN CODES_OPERATIONS "
        "CO ON CO.CODE_OPERATION_ID = OD.CODE_OPERATION_ID LEFT JOIN DBM D ON D.DBM_ID = OD.DBM_ID "
        "WHERE O.ETABLISSEMENT_ID = '0759998B' AND (O.ORIGINE = 'I' OR (O.ORIGINE = 'D' AND OD.DBM_ID IS NOT NULL "
        "AND CO.TYPE_OPERATION = 1) OR (O.ORIGINE = 'M' AND D.DATE_VALIDATION IS NOT NULL) "
        "OR (O.ORIGINE = 'O' AND OD.IO = 'O'))");
    // The expected sum subtracts an 'E' line whose code has the sign 'M' and adds the other
    // counted lines: operation 8 counts for -8.25, while the initial budget alone brings 3 999
    // 000. The line count is checked too, because two budget lines merged into one would leave the
    // total unchanged.
    if (total != attendu || lignes != 2000) {
        std::fprintf(stderr, "pilvo_statement_bench: statement total %s over %d lines, expected %s over 2000\n",
                     total.toString(2).toUtf8().constData(), lignes, attendu.toString(2).toUtf8().constData());
        // Leaves before the TIME lines, so a wrong statement never yields a published figure.
        return 1;
    }
    std::printf("statement total %s (checked against the server's sum)\n", total.toString(2).toUtf8().constData());
    // The median of five keeps one slow run, such as a first one on cold caches, from shifting the
    // figure.
    std::printf("TIME pilvo-statement-2000-lines-50000-operations %.3f\n", bench::median(detail));
    std::printf("TIME pilvo-statement-recapitulation %.3f\n", bench::median(recap));
    std::printf("TIME pilvo-statement-history %.3f\n", bench::median(historique));
    std::printf("TIME pilvo-statement-document %.3f\n", bench::median(document));
    return 0;
}
