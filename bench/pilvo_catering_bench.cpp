// The catering service of a large establishment: 300 rationnaire revenues sharing 7 charges (both
// copies, 4 200 shares), the calculation after one edit, the loading and the save of the whole
// service, and the detailed calculation (pièce B4.1.1) printed to PDF. Each figure is the median of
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
#include "pilvo/catering/catering_service.h"
#include "pilvo/catering/prints/catering_prints.h"
#include "platform/db/statement.h"
#include "platform/report/document.h"

using namespace qor;
using namespace qor::pilvo::catering;

namespace {

// Seeds a catering service, then times four steps on it in each of five runs: load, recalculation
// after an edit, save, and the print to PDF. The steps depend on one another: the edit needs the
// loaded rows, the save follows the recalculation, and the print starts after the save. Because
// each run saves its edit to the same database, the next run loads a service that already holds
// it. Times are kept in seconds, one vector per step, and a failed save stops the program with
// code 1.
const QString kEtab = QStringLiteral("0759997D");

void creerService(db::Connection& c) {
    // Each copy has 300 x 7 = 2 100 shares. A share's id is a base plus ten times the revenue's
    // number plus the charge's number, so revenue 300 with charge 7 gives 503007 in the working
    // copy; this stays unique only while there are fewer than ten charges. Revenue 7 has 10 + 7 =
    // 17 units at 3.37, an amount of 57.29. The four rated charges together take 4 x 12.5 = 50 %
    // of a revenue.
    const QStringList sql{
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, PATRONYME, VILLE) VALUES ('0759997D', 47002, "
        "'LYCEE DE LA GRANDE CANTINE', 'PARIS')",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION) VALUES (48001, '0759997D', "
        "'HEBERG', 'Hébergement', ' ')",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION) VALUES (48001, '0759997D', "
        "'0SRH', 'Restauration', ' ')",
        "INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES (7062, '7062', "
        "'Hébergement', 'R')",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (48001, 7062, '0759997D')",
        "INSERT INTO SRH (SRH_ID, ETABLISSEMENT_ID, CALC_CNMPR) VALUES (48001, '0759997D', 'O')",
        // Seven shared charges and the food credit, both copies (working 481xx, budget 482xx).
        "INSERT INTO SRH_CHGFCT (SRH_CHGFCT_ID, SRH_ID, LIBELLE, TYPE_CHGFCT, MONTANT, INDEX_CHG, DRAVO) "
        "SELECT 48100 + seq, 48001, CONCAT('Charge ', seq), 1, 0, seq, 'N' FROM seq_1_to_7",
        "INSERT INTO SRH_CHGFCT (SRH_CHGFCT_ID, SRH_ID, LIBELLE, TYPE_CHGFCT, MONTANT, INDEX_CHG, DRAVO) "
        "SELECT 48200 + seq, 48001, CONCAT('Charge ', seq), 1, 0, seq, 'O' FROM seq_1_to_7",
        "INSERT INTO SRH_CHGFCT (SRH_CHGFCT_ID, SRH_ID, LIBELLE, TYPE_CHGFCT, MONTANT, INDEX_CHG, DRAVO) VALUES "
        "(48199, 48001, 'Crédit nourriture', 0, 0, 99, 'N'), (48299, 48001, 'Crédit nourriture', 0, 0, 99, 'O')",
        // 300 revenues (pupils and guests), both copies.
        "INSERT INTO SRH_RECETTES (SRH_RECETTE_ID, SRH_ID, LIBELLE, TYPE_RECETTE, NBRJOURS, NBRREPASJOUR, NOMBRE, "
        "PRIXUNIT, MONTANT, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, INDEX_ID, DRAVO) SELECT 490000 + seq, 48001, "
        "CONCAT('Recette ', LPAD(seq, 3, '0')), IF(MOD(seq, 3) = 0, 'C', 'E'), 140, 1, 10 + MOD(seq, 50), 3.37, "
        "(10 + MOD(seq, 50)) * 3.37, 48001, 48001, 48001, seq, 'N' FROM seq_1_to_300",
        "INSERT INTO SRH_RECETTES (SRH_RECETTE_ID, SRH_ID, LIBELLE, TYPE_RECETTE, NBRJOURS, NBRREPASJOUR, NOMBRE, "
        "PRIXUNIT, MONTANT, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, INDEX_ID, DRAVO) SELECT 491000 + seq, 48001, "
        "CONCAT('Recette ', LPAD(seq, 3, '0')), IF(MOD(seq, 3) = 0, 'C', 'E'), 140, 1, 10 + MOD(seq, 50), 3.37, "
        "(10 + MOD(seq, 50)) * 3.37, 48001, 48001, 48001, seq, 'O' FROM seq_1_to_300",
        // Each revenue bears every charge: rates of 12.5 % for the first four, 0.25 per unit for the others.
        "INSERT INTO SRH_RECETTES_CHGFCT (SRH_RECETTE_CHGFCT_ID, SRH_RECETTE_ID, SRH_CHGFCT_ID, MONTANT, TAUX, INDEX_ID, "
        "DRAVO) SELECT 500000 + r.seq * 10 + k.seq, 490000 + r.seq, 48100 + k.seq, IF(k.seq > 4, 0.25, 0), "
        "IF(k.seq <= 4, 12.5, 0), r.seq * 10 + k.seq, 'N' FROM seq_1_to_300 r JOIN seq_1_to_7 k",
        "INSERT INTO SRH_RECETTES_CHGFCT (SRH_RECETTE_CHGFCT_ID, SRH_RECETTE_ID, SRH_CHGFCT_ID, MONTANT, TAUX, INDEX_ID, "
        "DRAVO) SELECT 510000 + r.seq * 10 + k.seq, 490000 + r.seq, 48100 + k.seq, IF(k.seq > 4, 0.25, 0), "
        "IF(k.seq <= 4, 12.5, 0), r.seq * 10 + k.seq, 'O' FROM seq_1_to_300 r JOIN seq_1_to_7 k",
        "INSERT INTO SRH_IMPUTATIONS (SRH_IMPUTATION_ID, SRH_CHGFCT_ID, DOMAINE_ID, ACTIVITE_ID, MONTANT, INDEX_ID, DRAVO) "
        "SELECT 48300 + seq, 48100 + seq, 48001, 48001, 0, seq, 'N' FROM seq_1_to_7",
    };
    for (const QString& s : sql) c.Execute(s);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    auto& base = qor::testing::TestDatabase::Instance();
    {
        // The preparation has its own connection, whose handle is gone at the end of this block,
        // before the session opens.
        auto c = base.ConnectApp();
        creerService(*c);
        qor::bench::PurgerJournalPreparation(*c);
    }
    bench::SessionEtablissement session(base, kEtab, QDate(2024, 3, 15));
    TdmMain& dm = session.dm;
    SetDmMain(&dm);
    SessionContext& s = session.s;
    // Set before the first TdmSRH is built, as every run works from this same session context.
    s.nbDecimales = 2;
    QTemporaryDir dossier;
    std::vector<double> calcul, chargement, sauvegarde, pdf;
    int pages = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        // A new object for each run, built inside the timed part, so that the load starts without
        // rows kept from the run before.
        TdmSRH srh(dm, s);
        srh.Charger();
        chargement.push_back(t.nsecsElapsed() / 1e9);
        // One edit, then the calculation the window runs after it.
        TValeursRecRat v = srh.RecettesRationnaires()[static_cast<std::size_t>(run)].v;
        v.nombre += 1;
        // The amount is a field of its own and does not follow the count. A revenue of 11 units at
        // 3.37 goes from 37.07 to 40.44 when a unit is added.
        v.montant = v.prixUnit * v.nombre;
        srh.EcrireLigne(run, v);
        // Restarting here keeps the edit itself out of both the load and the calculation figures.
        t.restart();
        const TTotaux totaux = srh.Recalculer();
        calcul.push_back(t.nsecsElapsed() / 1e9);
        t.restart();
        QString message;
        // The save gets the recalculated service. On any other result the message it filled in is
        // printed and the run stops, since a time for a save that did not happen would mean
        // nothing.
        if (srh.Enregistrer(message) != TResultatSauvegarde::Enregistre) {
            std::fprintf(stderr, "pilvo_catering_bench: the save failed: %s\n", qPrintable(message));
            return 1;
        }
        sauvegarde.push_back(t.nsecsElapsed() / 1e9);
        t.restart();
        // The print object is built from the data module and the session, not from srh, and its
        // construction is part of the timed print.
        pilvo::catering_prints::TdmSRHImp imp(dm, s);
        auto r = imp.CalculSRH(3);
        const auto document = r->render();
        r->printToPdf(*document, dossier.filePath(QStringLiteral("b411.pdf")));
        pdf.push_back(t.nsecsElapsed() / 1e9);
        pages = document->pageCount();
        std::printf("run %d: load %.1f ms, calculation %.2f ms (R %s, F %s), save %.1f ms, B4.1.1 to PDF %.1f ms (%d pages)\n",
                    run + 1, chargement.back() * 1000, calcul.back() * 1000, qPrintable(totaux.R.toString(2)),
                    qPrintable(totaux.F.toString(2)), sauvegarde.back() * 1000, pdf.back() * 1000, pages);
    }
    std::printf("TIME pilvo_catering_load %.3f\n", bench::median(chargement));
    // Six decimals, against three for the other steps, because this one can be very short: 0.4 ms
    // would show as 0.000 with three and shows as 0.000400 here.
    std::printf("TIME pilvo_catering_recalculate %.6f\n", bench::median(calcul));
    std::printf("TIME pilvo_catering_save %.3f\n", bench::median(sauvegarde));
    std::printf("TIME pilvo_catering_b411_pdf %.3f\n", bench::median(pdf));
    SetDmMain(nullptr);
    return 0;
}
