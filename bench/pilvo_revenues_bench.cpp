// The edition of 1 000 mémoires (3 000 service lines): numbered in their transaction, their documents
// laid out in two copies (the second a duplicate) and written to PDF, then committed; and the list of
// the internal revenues over 20 000 waiting revenues (two lines each, one on a domain), for a user
// restricted to one domain. Run through scripts/bench (QT_QPA_PLATFORM=offscreen).
//   Prints TIME memoires-edition-1e3 and TIME revenue-list-2e4.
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
#include "pilvo/revenues/internal_revenues.h"
#include "pilvo/revenues/memoire_documents.h"
#include "pilvo/revenues/memoires.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"

using namespace qor;
using qor::bench::Secondes;
using namespace qor::pilvo::revenues;

// Prepares mémoires and waiting revenues, then times two separate jobs on one session: the edition
// of the mémoires with their PDF copies, and the list of revenues seen by a restricted user. The
// edition hands its identifiers to a callback, which selects the documents, lays them out, writes
// them and returns true to let the edition finish. It changes the mémoires it treats, so it is
// timed once, while the list is a reading and keeps the best of three runs. The exit code depends
// on the edition's outcome.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::BasePreparee(tdb, {
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, VILLE, COMPTA_BUD, TYPE_STRUCTURE, "
        "IBAN, BIC, DOMICILIATION) VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'PARIS', 'O', 1, "
        "'FR7612345678901234567890189', 'TRPUFRP1', 'TRESOR PUBLIC')",
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
        "SELECT seq, '0750001A', CONCAT('S', seq), CONCAT('Service ', seq), 'G', seq FROM seq_1_to_10",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) SELECT seq, seq, 'R' FROM seq_1_to_10",
        "INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES (7067, '7067', 'P', 'R')",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1, 7067, '0750001A')",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) "
        "SELECT seq, '0750001A', CONCAT('D', seq), CONCAT('Domaine ', seq) FROM seq_1_to_10",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, COMPTE_ID) "
        "SELECT seq, 1 + seq MOD 10, IF(seq < 10, NULL, 1 + seq MOD 10), 1 FROM seq_0_to_99",
        "INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM, ADRESSE, CODE_POSTAL, VILLE, REFERENCE) "
        "SELECT seq, CONCAT('CLIENT ', seq), '1 rue', '75011', 'PARIS', CONCAT('R', seq) FROM seq_1_to_100",
        "INSERT INTO PRESTATIONS (PRESTATION_ID, NOM, COUT_UNITAIRE) "
        "SELECT seq, CONCAT('Prestation ', seq), 1 + seq MOD 20 + 0.25 FROM seq_1_to_30",
        "INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, IMPUTATION_ID, CLIENT_MEMOIRE_ID, COMMANDE, "
        "EDITION) SELECT seq, '0750001A', seq, 30, seq MOD 10, 1 + seq MOD 100, CONCAT('BC ', seq), ' ' FROM seq_1_to_1000",
        "INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) "
        "SELECT M.seq, 1 + (M.seq + L.seq * 7) MOD 30, 1 + L.seq FROM seq_1_to_1000 M JOIN seq_0_to_2 L",
        "INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, DATE_SAISIE, REFERENCE, "
        "DEBITEUR, NB_PIECES) SELECT 100000 + seq, '0750001A', seq, 30, '2024-01-01' + INTERVAL seq MOD 300 DAY, "
        "CONCAT('Ref ', seq), CONCAT('DEBITEUR ', seq MOD 500), 1 FROM seq_1_to_20000",
        "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT) "
        "SELECT 200000 + R.seq * 2 + L.seq, 100000 + R.seq, IF(L.seq = 0, R.seq MOD 10, 10 + R.seq MOD 90), 15 "
        "FROM seq_1_to_20000 R JOIN seq_0_to_1 L",
        "INSERT INTO PROFILS_POUR_DOMAINES (RESTRICTION_DOMAINE_ID, DOMAINE_ID) SELECT 5, seq FROM seq_1_to_5",
        "ANALYZE TABLE MEMOIRES, MEMOIRES_PRESTATIONS, RECETTES_SAISIES, RECETTES_IMPUTATIONS, IMPUTATIONS",
    });

    bench::SessionPilvoScriptee session(tdb);
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;

    // The edition: numbering, two copies laid out and written, commit. Run once (it edits the batch).
    QTemporaryDir dossier;
    // Default restrictions here: the restricted user concerns the list measured further down.
    TdmMemoires memoires(dm, s, TRestrictionsUtilisateur{});
    int pages = 0;
    QElapsedTimer t;
    t.start();
    // The timer surrounds the whole call, so the figure includes what is done before and after the
    // callback as well as the layout and the PDF files. The lambda works by reference on the
    // locals of main, which outlive the call.
    const TResultatEdition r = memoires.Editer([&](const std::vector<std::int64_t>& ids) {
        // Must come before the reports are created, since they read their rows from the query it
        // prepares.
        memoires.SelectionnerDocuments(ids);
        const TIdentiteEtablissement e = TIdentiteEtablissement::Lire(dm.MyConnection(), s.etablissementId);
        TOptionsDocument o;
        o.annee = 2024;
        o.dateTravail = DateTravail;
        for (int copie = 1; copie <= 2; ++copie) {
            // Copy 1 is the original and copy 2 the duplicate; each is laid out anew, because the
            // option is read when the report is created.
            o.duplicata = copie > 1;
            auto rapport = CreerDocumentsMemoires(memoires.tqDocMemoires, e, o);
            const auto doc = rapport->render();
            // The copy number is part of the file name, so the second PDF does not overwrite the
            // first.
            report::writePdf(*doc, dossier.filePath(QStringLiteral("copie%1.pdf").arg(copie)));
            // Adds up over both copies, so the page count printed is that of the two files
            // together.
            pages += doc->pageCount();
        }
        // Tells the edition that the documents were produced.
        return true;
    });
    const double edition = Secondes(t);
    std::printf("edition of %zu mémoires (3 000 lines), two copies to PDF: %.3f s, %d pages, issue %d\n", r.memoires.size(),
                edition, pages, static_cast<int>(r.issue));

    // Larger than any plausible duration, so the first run replaces it in the minimum.
    double liste = 1e9;
    std::size_t lignes = 0;
    for (int essai = 0; essai < 3; ++essai) {
        // A new object for each run, so that none starts with a list already in memory; it is
        // built before the timer restarts. The 5 is the restriction prepared above.
        TdmRecettes recettes(dm, s, TRestrictionsUtilisateur{0, 5, 0});
        t.restart();
        // Inside the measure on purpose of the figure: each run pays for the refresh as well as
        // for the list.
        dm.RafraichirInstantane();
        recettes.PreparerListe(srTout, QString(), {}, orServiceCompte);
        liste = std::min(liste, Secondes(t));
        // Taken after the duration; the runs read the same data, so the last count stands for the
        // three.
        lignes = recettes.Liste().size();
    }
    std::printf("revenue list over 20 000 revenues, restricted user: %.3f s, %zu rows\n", liste, lignes);
    std::printf("TIME memoires-edition-1e3 %.3f\n", edition);
    std::printf("TIME revenue-list-2e4 %.3f\n", liste);
    return r.issue == IssueEdition::Editee ? 0 : 1;
}
