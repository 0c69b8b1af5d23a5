// The purchase forecast's statements over a version of 500 lines (100 market headings in three
// categories x 5 procedures): the forecast statement and the comparative table with its recap,
// computed and written to PDF; and the expense breakdown over 100 000 liquidation lines (50 000
// liquidations off the market, half mandated, on accounts of every range), 10 000 expense lines paid
// before authorisation and 5 000 reversements. Run through scripts/bench (QT_QPA_PLATFORM=offscreen).
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "pilvo/suppliers/procurement_forecast/forecast_statements.h"
#include "platform/db/statement.h"
#include "platform/report/document.h"

using namespace qor::pilvo::procurement_forecast;

using namespace qor;
using namespace qor::pilvo;

namespace {

// Fills the database with generated rows, then has main run the two statements and the breakdown
// five times and print the median of each. The seeding and the reports share dm's connection and
// meet on two fixed keys, establishment 0759997C and version 5600000. Each of the three measures
// restarts the timer and covers both the computing and the PDF output. The per-run lines show the
// spread; the TIME lines give the medians.
void creer(db::Connection& c) {
    const QStringList sql{
        "INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, CATEGORIE) "
        "SELECT 5600000 + seq, '0759997C', CONCAT('R', LPAD(seq, 4, '0')), CONCAT('Rubrique de marché ', seq), "
        "ELT(1 + MOD(seq, 3), 'F', 'S', 'T') FROM seq_1_to_100",
        "INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE) "
        "SELECT 5600000 + seq, '0759997C', CONCAT('PROC', seq), CONCAT('Procédure ', seq) FROM seq_1_to_5",
        "INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
        "PROCEDURE_ACHAT_ID, ENGAGE_EPCP, LIQUIDE_EPCP, MANDATE_EPCP, ENGAGE_NON_PREVU, MANDATE_NON_PREVU) "
        "SELECT 5600000 + seq, '0759997C', 5600001 + MOD(seq, 100), 5600001 + seq DIV 100, MOD(seq, 17) * 10, "
        "MOD(seq, 13) * 5, MOD(seq, 11) * 20, MOD(seq, 7), MOD(seq, 5) FROM seq_0_to_499",
        "INSERT INTO VERSIONS_EPCP (VERSION_EPCP_ID, ETABLISSEMENT_ID, ETAT) VALUES (5600000, '0759997C', 'P')",
        "INSERT INTO NOMENCLATURES_VERSIONS (VERSION_EPCP_ID, NOMENCLATURE_MARCHE_ID, SEUIL_EPCP) "
        "SELECT 5600000, 5600000 + seq, 1000 + seq * 3.25 FROM seq_0_to_499",
        // Accounts of every range, a budget line on each.
        "INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO) VALUES (5600001, '2154'), (5600002, '6068'), "
        "(5600003, '6257'), (5600004, '6511'), (5600005, '6358'), (5600006, '6815')",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) SELECT 5600000 + seq, 5600000 + seq, "
        "'0759997C' FROM seq_1_to_6",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID) SELECT 5600000 + seq, 1, 5600000 + seq FROM "
        "seq_1_to_6",
        "INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, MANDAT_ID) SELECT 5600000 + seq, '0759997C', "
        "IF(MOD(seq, 2) = 0, 5600000 + seq, NULL) FROM seq_1_to_50000",
        "INSERT INTO MANDATS (MANDAT_ID, ETABLISSEMENT_ID) SELECT 5600000 + seq, '0759997C' FROM seq_2_to_50000_step_2",
        "INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE) SELECT 5600000 + seq, "
        "5600000 + seq, 'N' FROM seq_1_to_50000",
        "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT, "
        "MANDAT_EXTOURNE_ID) SELECT 5600000 + seq, 5600001 + seq DIV 2, 5600001 + MOD(seq, 6), 10 + MOD(seq, 90), "
        "IF(MOD(seq, 50) = 0, 1, NULL) FROM seq_0_to_99999",
        "INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, CONFIRME) VALUES (5600000, '0759997C', 'N')",
        "INSERT INTO DAO (DAO_ID, RECEPTION_ID, MARCHE, TYPE) SELECT 5600000 + seq, 5600000, 'N', 'D' FROM "
        "seq_1_to_10000",
        "INSERT INTO DAO_IMPUTATIONS (DAO_IMPUTATION_ID, DAO_ID, IMPUTATION_ID, MONTANT) SELECT 5600000 + seq, "
        "5600000 + seq, 5600001 + MOD(seq, 6), 25 FROM seq_1_to_10000",
        "INSERT INTO ORDRES_REVERSEMENT (ORDRE_REVERSEMENT_ID, ETABLISSEMENT_ID, BORDEREAU_ID) VALUES "
        "(5600000, '0759997C', 1)",
        "INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, IMPUTATION_ID, MONTANT, MARCHE, "
        "ORDRE_REVERSEMENT_ID) SELECT 5600000 + seq, '0759997C', 5600001 + MOD(seq, 6), 3, 'N', 5600000 FROM "
        "seq_1_to_5000",
    };
    // Foreign keys are checked as rows are inserted, and here liquidations name mandates that the
    // next statement creates, while budget lines name a service 1 that this function does not
    // insert. The setting belongs to the connection, so it has to be changed on the one that runs
    // the inserts.
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    for (const QString& s : sql) c.Execute(s);
    // Restores the checks before the same connection serves the reports. The server does not go
    // back over rows already inserted.
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
}

}  // namespace

// QGuiApplication comes first because rendering pages and writing PDF need Qt's GUI side, fonts
// among it, which a QCoreApplication would not provide.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    TdmMain dm;
    // The database name is part of the lock name, so runs on two differently named databases do
    // not share a name. It is set before the connection is opened.
    dm.SetLockName(QStringLiteral("qor_journal_") + qor::testing::TestDatabase::Instance().Name());
    dm.OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
    creer(dm.MyConnection());
    qor::bench::PurgerJournalPreparation(dm.MyConnection());
    // A global setting, given its value before any report is built; the total printed at the end
    // uses two decimals as well.
    DecimalesMonetaires = 2;
    // Must name the establishment used in creer, since the seeded headings, liquidations and
    // mandates carry that id.
    SessionContext session = SessionContext::ForEstablishment(QStringLiteral("0759997C"), QStringLiteral("0759997C"), 1);
    session.anneeExercice = 2024;
    TdmNomenclatureMarche nomenclature(dm, session);
    TdmEditionCommandePublique edition(dm, session);
    TEntetePage entete;
    entete.exercice = 2024;
    QTemporaryDir dossier;
    // One sample per run goes into each vector; the medians are taken from them after the loop.
    std::vector<double> etat, tableau, ventilation;
    int pagesEtat = 0, pagesTableau = 0;
    Currency total;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        // 5600000 is the version inserted by creer, and its 500 thresholds are the lines of the
        // statement.
        auto e = edition.InitialiseEtatPrev(nomenclature.RequeteEdition(0, -1), QStringLiteral("T"), QStringLiteral(" "),
                                            5600000, 0, 0, entete);
        // The rendered document is kept, so the page count and the PDF come from one layout pass.
        auto doc = e->render();
        pagesEtat = doc->pageCount();
        e->printToPdf(*doc, dossier.filePath(QStringLiteral("etat.pdf")));
        etat.push_back(t.nsecsElapsed() / 1e9);

        // The timer is restarted after the previous sample has been stored, so the three durations
        // do not overlap.
        t.restart();
        // One call yields two reports, the table and its recap. Both are rendered and printed
        // within the same sample, and their page counts are added.
        auto tc = edition.InitialiseTabComp(nomenclature.RequeteEdition(0, -1), 0, 5600000, entete);
        auto d1 = tc.tableau->render();
        auto d2 = tc.recap->render();
        pagesTableau = d1->pageCount() + d2->pageCount();
        tc.tableau->printToPdf(*d1, dossier.filePath(QStringLiteral("tableau.pdf")));
        tc.recap->printToPdf(*d2, dossier.filePath(QStringLiteral("recap.pdf")));
        tableau.push_back(t.nsecsElapsed() / 1e9);

        t.restart();
        const auto lignes = edition.remplirPipelineVentDepenses(5600000);
        // Index 6 is the seventh row, so the result must have at least seven. An amount with no
        // value counts as zero in the sum.
        total = lignes[6].liquide.value_or(Currency()) + lignes[6].mandate.value_or(Currency());
        // The sample therefore holds the direct call to the pipeline above plus the building and
        // printing of the report.
        auto v = edition.InitialiseVentDep(5600000, entete);
        v->printToPdf(dossier.filePath(QStringLiteral("ventilation.pdf")));
        ventilation.push_back(t.nsecsElapsed() / 1e9);
        std::printf("run %d: forecast statement %.3f s (%d pages), comparative table %.3f s (%d pages), "
                    "breakdown %.3f s\n",
                    run + 1, etat.back(), pagesEtat, tableau.back(), pagesTableau, ventilation.back());
    }
    // Shows the total of the last run, a figure to compare between executions when the breakdown's
    // queries are changed.
    std::printf("breakdown liquidated + mandated total %s\n", total.toString(2).toUtf8().constData());
    // With five samples the median is the third in order, so one slow run, often the first with
    // cold caches, does not move it: 0.9, 0.5, 0.6, 0.5, 0.5 gives 0.5.
    std::printf("TIME pilvo-epa-forecast-statement-500-lines-pdf %.3f\n", bench::median(etat));
    std::printf("TIME pilvo-epa-comparative-table-500-lines-pdf %.3f\n", bench::median(tableau));
    std::printf("TIME pilvo-epa-breakdown-100000-liquidation-lines %.3f\n", bench::median(ventilation));
    // No count is tested in this bench, so reaching the end is what gives 0.
    return 0;
}
