// The reduction dialog's slip, order and line combos over an edited revenue slip of 2 000 orders
// (one revenue of two lines each), and the rectificatif documents of 500 mémoires laid out and
// written to PDF. Run through scripts/bench (QT_QPA_PLATFORM=offscreen).
//   Prints TIME reduction-combos-2e3 and TIME rectificatif-documents-500.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "pilvo/revenues/rectificatifs/rectificatif_documents.h"
#include "pilvo/revenues/rectificatifs/rectificatifs.h"
#include "pilvo/revenues/reductions/reductions.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"

using namespace qor;
using qor::bench::Secondes;
using namespace qor::pilvo;

// Prepares one database for two separate measurements and opens a session on it. The first fills
// the three combos of the reduction dialog three times and keeps the fastest pass. The second
// selects 500 rectificatifs, builds their report, lays it out and writes the PDF, timed once as a
// whole. Both figures are printed before the exit status is decided, which is 0 only if the order
// combo was not empty and the report has at least 500 pages.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::BasePreparee(tdb, {
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, VILLE, COMPTA_BUD, TYPE_STRUCTURE, "
        "IBAN, BIC, DOMICILIATION, SIRET) VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'PARIS', 'O', 1, "
        "'FR7612345678901234567890189', 'TRPUFRP1', 'TRESOR PUBLIC', '19750001400018')",
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
        "SELECT seq, '0750001A', CONCAT('S', seq), CONCAT('Service ', seq), 'G', seq FROM seq_1_to_10",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) SELECT seq, seq, 'R' FROM seq_1_to_10",
        "INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES (7067, '7067', 'P', 'R')",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1, 7067, '0750001A')",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID) SELECT seq, seq, 1 FROM seq_1_to_10",
        "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION) "
        "SELECT seq, '0750001A', seq, 'RC', '2024-02-01' FROM seq_1_to_20",
        "INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, MONTANT) "
        "SELECT 10000 + seq, '0750001A', seq, 1, 100 FROM seq_1_to_2000",
        "INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, NUMERO, ORDRE_RECETTES_ID, DEBITEUR, MONTANT) "
        "SELECT 100000 + seq, '0750001A', seq, 10000 + seq, CONCAT('DEBITEUR ', seq), 100 FROM seq_1_to_2000",
        "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT) "
        "SELECT 200000 + R.seq * 2 + L.seq, 100000 + R.seq, 1 + (R.seq + L.seq) MOD 10, 50 "
        "FROM seq_1_to_2000 R JOIN seq_0_to_1 L",
        "INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM, ADRESSE, CODE_POSTAL, VILLE, REFERENCE) "
        "SELECT seq, CONCAT('CLIENT ', seq), '1 rue', '75011', 'PARIS', CONCAT('R', seq) FROM seq_1_to_100",
        "INSERT INTO PRESTATIONS (PRESTATION_ID, NOM, COUT_UNITAIRE) "
        "SELECT seq, CONCAT('Prestation ', seq), 1 + seq MOD 20 + 0.25 FROM seq_1_to_30",
        "INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, IMPUTATION_ID, CLIENT_MEMOIRE_ID, COMMANDE, "
        "ORDRE_RECETTES_ID, EDITION) SELECT seq, '0750001A', seq, 30, 1 + seq MOD 10, 1 + seq MOD 100, CONCAT('BC ', seq), "
        "10001, 'O' FROM seq_1_to_500",
        "INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) "
        "SELECT M.seq, 1 + (M.seq + L.seq * 7) MOD 30, 1 + L.seq FROM seq_1_to_500 M JOIN seq_0_to_2 L",
        "INSERT INTO RECTIFS_MEMOIRE (RECTIFS_MEMOIRE_ID, MEMOIRE_ID, NUMERO, MONTANT, NOUVEAU_MONTANT, ETABLISSEMENT_ID, "
        "EDITION) SELECT 50000 + seq, seq, 1, 5, 35, '0750001A', '  ' FROM seq_1_to_500",
        "INSERT INTO RECTIFS_PRESTATIONS (RECTIFS_MEMOIRE_ID, PRESTATION_ID, NOMBRE) "
        "SELECT 50000 + M.seq, 1 + (M.seq + L.seq * 7) MOD 30, 2 + L.seq FROM seq_1_to_500 M JOIN seq_0_to_2 L",
        "ANALYZE TABLE RECETTES_SAISIES, RECETTES_IMPUTATIONS, ORDRES_RECETTES, MEMOIRES, RECTIFS_MEMOIRE, RECTIFS_PRESTATIONS",
    });

    // Opened once the data is in place; dm and s refer into it, so it has to outlive red and rect.
    bench::SessionPilvoScriptee session(tdb);
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;

    // The three combos as the dialog fills them: the slips, the slip's orders, one order's lines.
    reductions::TdmReductions red(dm, s, revenues::TRestrictionsUtilisateur{});
    // Larger than a real pass can take, so the first pass replaces it and std::min then keeps the
    // fastest.
    double combos = 1e9;
    std::size_t bordereaux = 0, ordres = 0, lignes = 0;
    QElapsedTimer t;
    for (int essai = 0; essai < 3; ++essai) {
        t.restart();
        const auto b = red.RemplirComboBordereaux();
        // Slip 1 is the one that holds the orders; another slip number would measure an empty
        // list.
        const auto o = red.RemplirComboOrdres(1);
        const auto l = red.RemplirComboRecettes(10000 + 1000);
        // The time is read before the sizes are copied. The sizes printed below are those of the
        // last pass, not necessarily the fastest.
        combos = std::min(combos, Secondes(t));
        ordres = o.size();
        bordereaux = b.size();
        lignes = l.size();
    }
    std::printf("slip, order and line combos over a slip of 2 000 orders: %.3f s, %zu slips, %zu order lines, %zu revenue lines\n",
                combos, bordereaux, ordres, lignes);

    // The documents of 500 rectificatifs, laid out and written.
    rectificatifs::TdmRectificatifs rect(dm, s, revenues::TRestrictionsUtilisateur{});
    std::vector<std::int64_t> ids;
    // Gives 50001 to 50500, the ids under which the rectificatifs were inserted; the two ranges
    // have to change together.
    for (int i = 1; i <= 500; ++i) ids.push_back(50000 + i);
    QTemporaryDir dossier;
    t.restart();
    // The selection comes before rect.tqDocRectificatifs is handed to the report, and its cost is
    // part of the measured time.
    rect.SelectionnerDocuments(ids);
    rectificatifs::TOptionsDocument opt;
    opt.annee = 2024;
    opt.dateTravail = DateTravail;
    // The establishment's identity is read from the database within the timed span too.
    auto rapport = rectificatifs::CreerDocumentsRectificatifs(
        rect.tqDocRectificatifs, rectificatifs::TIdentiteEtablissement::Lire(dm.MyConnection(), s.etablissementId), opt);
    // Laid out once: the same document is written to the file and asked for its page count.
    const auto doc = rapport->render();
    report::writePdf(*doc, dossier.filePath(QStringLiteral("rectificatifs.pdf")));
    // Stopped once the PDF is written, so the console output is not counted.
    const double documents = Secondes(t);
    std::printf("documents of 500 rectificatifs to PDF: %.3f s, %d pages\n", documents, doc->pageCount());
    std::printf("TIME reduction-combos-2e3 %.3f\n", combos);
    std::printf("TIME rectificatif-documents-500 %.3f\n", documents);
    // Each of the 500 rectificatifs is expected to take at least one page, so fewer pages mean
    // that documents are missing and the run fails.
    return ordres > 0 && doc->pageCount() >= 500 ? 0 : 1;
}
