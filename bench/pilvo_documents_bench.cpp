// The corrections' documents: the revenue situation by service over 10 000 revenue budget lines
// (prepared, printed to PDF, extracted to XML and dBase); the mémoires history over 20 000 documents
// (the list's first page, the whole list, the print's lines); both windows of cumulative operations
// per account over 200 000 liquidation lines and 200 000 revenue lines. Run through scripts/bench.
//   Prints TIME documents-situation-prepare-1e4, documents-situation-print-1e4,
//   documents-situation-extract-1e4, documents-memoires-page-2e4, documents-memoires-list-2e4,
//   documents-cumul-depenses-2e5, documents-cumul-recettes-2e5 and checks the counts.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "framework/report_heading.h"
#include "pilvo/corrections/cumuls/cumuls.h"
#include "pilvo/corrections/memoire_history/memoire_history.h"
#include "pilvo/corrections/revenue_situation/situation_extraction.h"
#include "pilvo/corrections/revenue_situation/situation_prints.h"
#include "platform/db/paged_query.h"
#include "platform/db/statement.h"
#include "platform/report/report_output.h"

using namespace qor;
using qor::bench::Secondes;

int main(int argc, char** argv) {
    // Qt needs a QGuiApplication, not just a QCoreApplication, for the fonts and text painting
    // used in printing.
    QGuiApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    const char* const preparation[] = {
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, COMPTA_BUD, "
        "TYPE_STRUCTURE) VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 'O', 1)",
        // 40 revenue services of three types, 25 domains, 10 activities, 100 revenue accounts.
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) SELECT seq, "
        "'0750001A', CONCAT('S', seq), CONCAT('Service ', seq), ELT(1 + seq MOD 3, 'G', 'S', 'Z'), seq FROM seq_1_to_40",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) SELECT seq, seq, 'R' FROM seq_1_to_40",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) SELECT 100 + seq, seq, 'D' FROM seq_1_to_40",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) SELECT seq, '0750001A', CONCAT('D', seq), "
        "CONCAT('Domaine ', seq) FROM seq_1_to_25",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) SELECT seq, '0750001A', CONCAT('A', seq), "
        "CONCAT('Activité ', seq) FROM seq_1_to_10",
        "INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) SELECT 70000 + seq, "
        "CONCAT('7', LPAD(seq, 4, '0')), CONCAT('Produit ', seq), 'R' FROM seq_1_to_100",
        "INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) SELECT 60000 + seq, "
        "CONCAT('6', LPAD(seq, 4, '0')), CONCAT('Charge ', seq), 'D' FROM seq_1_to_100",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) SELECT seq, 70000 + seq, '0750001A' FROM seq_1_to_100",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) SELECT 100 + seq, 60000 + seq, '0750001A' "
        "FROM seq_1_to_100",
        // 10 000 revenue lines, some under their forecast, some over, a tenth with reversal counters.
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, BUDGETISE, RECETTES_BRUTES, "
        "ANNULATIONS_RECETTES, RECETTES_EN_COURS, BUDGETISE_EXTOURNE, RECETTES_BRUTES_EXTOURNE) SELECT seq, 1 + seq MOD 40, "
        "1 + (seq DIV 40) MOD 25, 1 + (seq DIV 1000) MOD 10, 1 + seq MOD 100, 'O', 1000, 500 + seq MOD 1000, seq MOD 7, seq MOD 13, "
        "IF(seq MOD 10 = 0, 200, 0), IF(seq MOD 10 = 0, 150, 0) FROM seq_1_to_10000",
        // 100 expense lines.
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, BUDGETISE) SELECT "
        "20000 + seq, 101, 1, 1, 100 + seq, 'O', 1000000 FROM seq_1_to_100",
        // 20 000 edited mémoires on revenue orders, two lines each, and a correction for one in ten.
        "INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM) SELECT seq, CONCAT('CLIENT ', seq) FROM seq_1_to_200",
        "INSERT INTO PRESTATIONS (PRESTATION_ID, NOM, COUT_UNITAIRE) SELECT seq, CONCAT('Prestation ', seq), seq FROM seq_1_to_20",
        "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION) VALUES "
        "(1, '0750001A', 1, 'RC', '2024-03-01'), (2, '0750001A', 1, 'MD', '2024-03-01')",
        "INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, MONTANT) SELECT seq, '0750001A', "
        "seq, 1, 0 FROM seq_1_to_1000",
        "INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, DATE_SAISIE, CLIENT_MEMOIRE_ID, IMPUTATION_ID, "
        "ORDRE_RECETTES_ID, EDITION) SELECT seq, '0750001A', seq, 30, DATE_ADD('2024-01-01', INTERVAL seq MOD 60 DAY), "
        "1 + seq MOD 200, 1 + seq MOD 10000, 1 + seq MOD 1000, 'O' FROM seq_1_to_20000",
        "INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) SELECT seq, 1 + seq MOD 20, 2 FROM seq_1_to_20000",
        "INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) SELECT seq, 1 + (seq + 7) MOD 20, 1 FROM seq_1_to_20000",
        "INSERT INTO RECTIFS_MEMOIRE (RECTIFS_MEMOIRE_ID, MEMOIRE_ID, NUMERO, MONTANT, NOUVEAU_MONTANT, DATE_SAISIE, "
        "ETABLISSEMENT_ID, ORDRE_RECETTES_ID, EDITION) SELECT seq, seq * 10, 1, 5, 35, '2024-03-01', '0750001A', 1, 'O' "
        "FROM seq_1_to_2000",
        "INSERT INTO RECTIFS_PRESTATIONS (RECTIFS_MEMOIRE_ID, PRESTATION_ID, NOMBRE) SELECT seq, 1, 3 FROM seq_1_to_2000",
        // 200 000 mandated liquidation lines on the 100 expense lines.
        "INSERT IGNORE INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID) VALUES (900001, '00001A', "
        "'DUPONT', 2)",
        "INSERT INTO MANDATS (MANDAT_ID, ETABLISSEMENT_ID, BORDEREAU_ID, NUMERO, EDITE, MONTANT) VALUES (1, '0750001A', 2, 1, 'O', 0)",
        "INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, ORIGINE, DATE_SAISIE, MANDAT_ID) "
        "SELECT seq, '0750001A', seq, 900001, 'I', '2024-02-20', 1 FROM seq_1_to_200000",
        "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT, MANDAT_ID, "
        "MANDAT_EXTOURNE_ID) SELECT seq, seq, 20001 + seq MOD 100, 10 + seq MOD 90, 1, IF(seq MOD 20 = 0, 1, NULL) "
        "FROM seq_1_to_200000",
        // 200 000 revenue lines of entered revenues on the orders.
        "INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, ORDRE_RECETTES_ID, MONTANT) SELECT seq, '0750001A', "
        "1 + seq MOD 1000, 0 FROM seq_1_to_200000",
        "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT) SELECT seq, seq, "
        "1 + seq MOD 10000, 5 + seq MOD 50 FROM seq_1_to_200000",
    };
    {
        // Lists the tables that receive 2 000 rows or more; the largest one left out receives 1
        // 000. The inner block ends masse's life right after the load, before the purge and the
        // timed work.
        bench::EnMasse masse(*admin, {QStringLiteral("IMPUTATIONS"), QStringLiteral("MEMOIRES"), QStringLiteral("RECTIFS_MEMOIRE"),
                                      QStringLiteral("LIQUIDATIONS"), QStringLiteral("LIQUIDATIONS_IMPUTATIONS"),
                                      QStringLiteral("RECETTES_SAISIES"), QStringLiteral("RECETTES_IMPUTATIONS"),
                                      QStringLiteral("MEMOIRES_PRESTATIONS"), QStringLiteral("RECTIFS_PRESTATIONS")});
        // The literals contain accented letters, so they are decoded as UTF-8.
        for (const char* s : preparation) admin->Execute(QString::fromUtf8(s));
    }
    bench::PurgerJournalPreparation(*admin);

    bench::SessionPilvoScriptee session(tdb);
    TdmMain& dm = session.dm;
    // Set before the three data modules below are built, since each is handed this session.
    session.s.nbDecimales = 2;
    // The directory and the files written in it are removed when dossier is destroyed, so nothing
    // remains to inspect after a run.
    QTemporaryDir dossier;
    // The page heading is read before the timer starts and is not part of the printing time.
    const TEntetePage entete = TEntetePage::Lire(dm.MyConnection(), QStringLiteral("0750001A"));

    pilvo::revenue_situation::TdmSituationRecettes situation(dm, session.s, {});
    QElapsedTimer t;
    t.start();
    // Prepared once: the print and both extractions take this same s, so their times do not
    // include the preparation.
    const pilvo::revenue_situation::Situation s = situation.PreparerSituationService({});
    const double preparer = Secondes(t);
    t.restart();
    // The time covers building the report, rendering it and writing the PDF. The report and the
    // result of render are temporaries that last until the end of the full statement, thus through
    // the writing; splitting the expression means keeping both in variables.
    report::writePdf(*pilvo::revenue_situation::CreerEtatSituation(s, entete)->render(), dossier.filePath(QStringLiteral("sit.pdf")));
    const double imprimer = Secondes(t);
    t.restart();
    // Any result other than Ecrite makes the program fail at the end.
    const bool xml = pilvo::revenue_situation::ExtractionRecettesExecute(dm, s, QStringLiteral("0750001A"), 2024, 2,
                                                                          dossier.filePath(QStringLiteral("sit.xml"))) ==
                     pilvo::revenue_situation::ResultatExtraction::Ecrite;
    // A separate statement rather than an && with the XML one, so the dBase extraction runs, and
    // is timed, even when the first did not succeed.
    const bool dbf = pilvo::revenue_situation::ExtractionRecettesDbfExecute(dm, s, QStringLiteral("0750001A"), 2024,
                                                                             dossier.filePath(QStringLiteral("SIT.xml"))) ==
                     pilvo::revenue_situation::ResultatExtraction::Ecrite;
    // One figure for both formats, XML and dBase together.
    const double extraire = Secondes(t);
    std::printf("revenue situation by service: %zu rows from 10 000 lines; prepared %.3f s, printed %.3f s, extracted %.3f s\n",
                s.lignes.size(), preparer, imprimer, extraire);

    pilvo::memoire_history::TdmHistMemoires memoires(dm, session.s, {});
    pilvo::memoire_history::TSelectionMemoires sel;
    // The mémoires are dated from 1 January to 29 February 2024 (seq MOD 60 days) and their
    // corrections 1 March. The whole year takes them all in; a narrower range would break the
    // counts checked at the end.
    sel.debut = QDate(2024, 1, 1);
    sel.fin = QDate(2024, 12, 31);
    sel.tri = pilvo::memoire_history::trImputation;
    db::PagedQuery page(&dm.MyConnection());
    t.restart();
    // The page's query must be defined before Open. Both steps are in the first-page time, and the
    // page uses the same selection as the full list below.
    memoires.DefinirRequeteGrilleVisu(page, sel);
    page.Open();
    const double premiere = Secondes(t);
    t.restart();
    // 20 000 mémoires and 2 000 corrections, as correction n belongs to mémoire 10 n: 22 000
    // documents. Only the size is kept, so the returned list is freed within the measured time.
    const std::size_t documents = memoires.Liste(sel).size();
    // Each mémoire has two different services, since the second is shifted by 7 modulo 20, and
    // each correction has one: 40 000 + 2 000 = 42 000 lines. This call shares its figure with the
    // list above, although the TIME label names only the list.
    const std::size_t lignes = memoires.Edition(sel).size();
    const double liste = Secondes(t);
    std::printf("mémoires history: first page %d rows %.3f s; %zu documents and %zu print lines %.3f s\n", page.RecordCount(),
                premiere, documents, lignes, liste);

    pilvo::cumuls::TdmCumuls cumuls(dm, session.s);
    t.restart();
    const auto depenses = cumuls.CumulDepenses();
    const double cumulDepenses = Secondes(t);
    t.restart();
    const auto recettes = cumuls.CumulRecettes();
    const double cumulRecettes = Secondes(t);
    std::printf("cumuls: %zu expense accounts over 200 000 liquidation lines %.3f s; %zu revenue accounts over 200 000 "
                "revenue lines %.3f s\n",
                depenses.size(), cumulDepenses, recettes.size(), cumulRecettes);

    std::printf("TIME documents-situation-prepare-1e4 %.3f\n", preparer);
    std::printf("TIME documents-situation-print-1e4 %.3f\n", imprimer);
    std::printf("TIME documents-situation-extract-1e4 %.3f\n", extraire);
    std::printf("TIME documents-memoires-page-2e4 %.3f\n", premiere);
    std::printf("TIME documents-memoires-list-2e4 %.3f\n", liste);
    std::printf("TIME documents-cumul-depenses-2e5 %.3f\n", cumulDepenses);
    std::printf("TIME documents-cumul-recettes-2e5 %.3f\n", cumulRecettes);
    // These counts follow from the seq ranges and modulos of the preparation, so changing the load
    // means changing them too. The number of situation rows, the size of the first page and the
    // timings are printed but do not affect the exit code.
    return xml && dbf && documents == 22000 && lignes == 42000 && depenses.size() == 100 && recettes.size() == 100 ? 0 : 1;
}
