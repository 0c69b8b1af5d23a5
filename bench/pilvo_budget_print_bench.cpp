// The budget view's prints over a budget of 2 000 budget lines (20 services of each type mix, both
// sides, 50 domains, 100 activities, 40 accounts): the budget balance computed and printed to PDF,
// and, for scale, the detailed list of the whole budget printed to PDF. Each figure is the median of
// five runs. Run through scripts/bench (QT_QPA_PLATFORM=offscreen).
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "pilvo/budget_view/budget_data.h"
#include "pilvo/budget_view/budget_reports.h"
#include "platform/db/statement.h"
#include "platform/report/document.h"

using namespace qor::pilvo::budget_view;

using namespace qor;
using namespace qor::pilvo;

namespace {

// Seeds one establishment with a budget, opens a session on it and times two prints, each taken as
// far as a written PDF file. Seeding runs first on its own connection; the session's data module
// then feeds a single TdmBudget, which both prints share over the five runs. Each run appends one
// time in seconds to each of two vectors, and their medians become the TIME lines. A balance total
// of zero ends the program with code 1 before those lines.
const QString kEtab = QStringLiteral("0759998C");

void creerBudget(db::Connection& c) {
    // Later statements refer to ids made by earlier ones, so the order matters: references before
    // services and accounts, budget lines last. For seq 237 the expense line gets service 47018 (a
    // capital operation), domain 47038, activity 47005 and a budget of 1237.37. As seq is 50 times
    // the activity offset plus the domain offset, no two lines of one side share both domain and
    // activity.
    const QStringList sql{
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, PATRONYME, VILLE) VALUES ('0759998C', 47001, "
        "'LYCEE DU BANC D''ESSAI', 'PARIS')",
        // Services 1-10 general, 11-15 special, 16-20 capital operations; each on both sides.
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, "
        "TYPE_SERVICE) "
        "SELECT 47000 + seq, '0759998C', CONCAT('S', LPAD(seq, 2, '0')), CONCAT('Service n° ', seq), "
        "CASE WHEN seq <= 10 THEN 'G' WHEN seq <= 15 THEN 'S' ELSE 'Z' END FROM seq_1_to_20",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) SELECT 47000 + seq, 47000 + "
        "seq, 'D' "
        "FROM seq_1_to_20",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) SELECT 47100 + seq, 47000 + "
        "seq, 'R' "
        "FROM seq_1_to_20",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) SELECT 47000 + seq, '0759998C', "
        "IF(seq = 1, 'OP-SPE', CONCAT('D', LPAD(seq, 3, '0'))), CONCAT('Domaine ', seq) FROM seq_1_to_50",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) SELECT 47000 + seq, "
        "'0759998C', "
        "IF(seq <= 3, CONCAT('0AMOR', seq), CONCAT('1', LPAD(seq, 4, '0'))), CONCAT('Activité ', seq) "
        "FROM seq_1_to_100",
        "INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) "
        "SELECT 47000 + seq, CONCAT('60', LPAD(seq, 2, '0')), CONCAT('Charge ', seq), 'D' FROM seq_1_to_20",
        "INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) "
        "SELECT 47100 + seq, ELT(1 + MOD(seq, 5), '7067', '7761', '1021', '1318', '7441'), CONCAT('Produit "
        "', seq), "
        "'R' FROM seq_1_to_20",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) SELECT 47000 + seq, 47000 + "
        "seq, "
        "'0759998C' FROM seq_1_to_20",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) SELECT 47100 + seq, 47100 + "
        "seq, "
        "'0759998C' FROM seq_1_to_20",
        // 1 000 expense and 1 000 revenue lines, each (service, domain, activity, account) its own.
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, "
        "BUDGETISE, "
        "CHARGES_BRUTES, ENGAGEMENTS_EN_COURS) SELECT 470000 + seq, 47001 + MOD(seq, 20), 47001 + MOD(seq, "
        "50), "
        "47001 + MOD(seq DIV 50, 100), 47001 + MOD(seq, 20), 'O', 1000 + seq + 0.37, MOD(seq, 7) * 10, "
        "MOD(seq, 3) * 5 "
        "FROM seq_0_to_999",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, "
        "BUDGETISE, "
        "RECETTES_BRUTES) SELECT 471000 + seq, 47101 + MOD(seq, 20), 47001 + MOD(seq, 50), "
        "47001 + MOD(seq DIV 50, 100), 47101 + MOD(seq, 20), 'O', 1200 + seq + 0.11, MOD(seq, 5) * 20 "
        "FROM seq_0_to_999",
    };
    for (const QString& s : sql) c.Execute(s);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    auto& base = qor::testing::TestDatabase::Instance();
    {
        auto c = base.ConnectApp();
        creerBudget(*c);
        qor::bench::PurgerJournalPreparation(*c);
    }
    // The inserts spell out the establishment code as a literal, so kEtab and those statements
    // must change together.
    bench::SessionEtablissement session(base, kEtab, QDate(2024, 3, 15));
    TdmMain& dm = session.dm;
    SetDmMain(&dm);
    SessionContext& s = session.s;
    TdmBudget budget(dm, s);
    // 470000 is the lowest id given to a seeded budget line, so the count takes in both sides:
    // expenses from 470000 and revenues from 471000.
    const long long lignes = db::ScalarInteger(
        dm.MyConnection(), "SELECT COUNT(*) FROM IMPUTATIONS WHERE IMPUTATION_ID >= 470000");
    std::printf("budget: %lld budget lines (1 000 expense, 1 000 revenue)\n", lignes);
    QTemporaryDir dossier;
    std::vector<double> equilibre, detail;
    int pages = 0;
    Currency total;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        // The report is prepared afresh inside the timed part, so the figure covers computing the
        // balance as well as writing the file.
        TImpressionBudget e = PreparerEquilibre(budget);
        e.etat->printToPdf(dossier.filePath(QStringLiteral("equilibre.pdf")));
        equilibre.push_back(t.nsecsElapsed() / 1e9);
        // Read once PreparerEquilibre has run, and between storing the first time and restarting
        // the timer, so it counts in neither figure.
        total = budget.Equilibre().totalRessources;
        t.restart();
        TImpressionBudget d = PreparerDetail(budget, slTout, nullptr);
        // Rendering is a separate step here so that one document serves both the PDF and the page
        // count.
        const auto document = d.etat->render();
        d.etat->printToPdf(*document, dossier.filePath(QStringLiteral("detail.pdf")));
        detail.push_back(t.nsecsElapsed() / 1e9);
        pages = document->pageCount();
        std::printf("run %d: balance to PDF %.1f ms (totals %s), detailed list to PDF %.1f ms (%d pages)\n",
                    run + 1, equilibre.back() * 1000, qPrintable(total.toString()), detail.back() * 1000,
                    pages);
    }
    // The total tested is that of the last run. A zero would mean that the times were taken over
    // an empty balance, so no TIME line is printed.
    if (total == Currency()) {
        std::fprintf(stderr, "pilvo_budget_print_bench: the balance came out empty\n");
        return 1;
    }
    std::printf("TIME pilvo_budget_balance_pdf %.3f\n", bench::median(equilibre));
    std::printf("TIME pilvo_budget_detailed_list_pdf %.3f\n", bench::median(detail));
    // Clears the global pointer while dm, which belongs to the session, still exists.
    SetDmMain(nullptr);
    return 0;
}
