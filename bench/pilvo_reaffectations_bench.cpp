// Validating 500 pending market reaffectations at once: numbering and stamping them, reading the
// document's rows, pairing the old and new lines and printing the document to PDF, in the one
// transaction that commits on "printing completed". Run through scripts/bench.
//   Prints TIME reaffectations-validate-500.
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "pilvo/suppliers/reaffectations/reaffectation_documents.h"
#include "platform/db/statement.h"
#include "platform/report/document.h"

using namespace qor::pilvo::reaffectations;

using namespace qor;
using namespace qor::pilvo;

// Builds 500 liquidations, each with an old and a new market assignment tied to one pending
// reaffectation, then times a single Editer call that validates them all. The rows go in through
// an admin connection, while the validation works through a scripted Pilvo session opened
// afterwards. The callback given to Editer lays out the document and writes the PDF, so printing
// is part of the measured time. The exit status is 0 only if Editer reports the document as
// printed and exactly 500 reaffectations carry a number.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);  // the fonts of the printed document
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = tdb.ConnectAdmin();
    // The statements below name their tables without a database, so the default one has to be
    // selected first.
    admin->Execute("USE `" + tdb.Name() + "`");
    admin->Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, TYPE_STRUCTURE) "
                   "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)");
    // Lets rows be inserted without all their parents: the account further down points to
    // reference 6068, which is not inserted here. The setting belongs to this connection only.
    admin->Execute("SET FOREIGN_KEY_CHECKS = 0");
    admin->Execute("INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, CATEGORIE) VALUES "
                   "(1, '0750001A', 'FOUR1', 'Fournitures', 'F'), (2, '0750001A', 'ENTR1', 'Entretien', 'S')");
    admin->Execute("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE, PREDEFINI) "
                   "VALUES (1, '0750001A', 'MAPA', 'Adapté', 'O'), (2, '0750001A', 'AO', 'Appel d''offres', 'O')");
    // Each nomenclature has its own rubric and its own procedure, so a line that moves from 1 to 2
    // changes both.
    admin->Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
                   "PROCEDURE_ACHAT_ID) VALUES (1, '0750001A', 1, 1), (2, '0750001A', 2, 2)");
    admin->Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES "
                   "(1, '0750001A', 'AP', 'Activités pédagogiques')");
    admin->Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (1, 1, 'D')");
    admin->Execute("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1, 6068, '0750001A')");
    admin->Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID) VALUES (1, 1, 1)");
    // Number n runs through the whole chain: supplier n (number 00007A for 7), mandate n,
    // liquidation n and reaffectation n belong together, which is what lets each insert be a plain
    // SELECT over the same sequence.
    admin->Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) SELECT seq, CONCAT(LPAD(seq, 5, '0'), "
                   "'A'), CONCAT('FOURNISSEUR ', seq) FROM seq_1_to_500");
    admin->Execute("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION, DATE_MANDATEMENT) "
                   "VALUES (1, '0750001A', 1, 'MD', '2024-02-01', '2024-02-01')");
    admin->Execute("INSERT INTO MANDATS (MANDAT_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID) SELECT seq, '0750001A', seq, 1 "
                   "FROM seq_1_to_500");
    admin->Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, MANDAT_ID, FOURNISSEUR_ID) "
                   "SELECT seq, '0750001A', seq, seq, seq FROM seq_1_to_500");
    admin->Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT) "
                   "SELECT seq, seq, 1, 100 + seq FROM seq_1_to_500");
    // Each liquidation: its first assignment (one line), given to a pending reaffectation whose new
    // assignment holds two lines.
    admin->Execute("INSERT INTO REAFFECTATIONS (REAFFECTATION_ID, ETABLISSEMENT_ID) SELECT seq, '0750001A' FROM seq_1_to_500");
    // The old assignment n points to the reaffectation it is given to; the new one points to the
    // reaffectation it comes from. Both belong to liquidation n.
    admin->Execute("INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE, "
                   "DONNE_A_REAFFECTATION_ID) SELECT seq, seq, 'O', seq FROM seq_1_to_500");
    // The offset of 1000 keeps the new ids (1001 to 1500) clear of the old ones (1 to 500).
    admin->Execute("INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE, "
                   "RECOIT_DE_REAFFECTATION_ID) SELECT 1000 + seq, seq, 'O', seq FROM seq_1_to_500");
    // The new lines add up to the old one: for n = 7 the old line is 107 and the new ones are 50
    // and 57. That is also the amount of the liquidation's budget line, so a change to one of
    // these formulas has to be carried into the others.
    admin->Execute("INSERT INTO LIQUIDATION_SUR_MARCHE (LIQUIDATION_AFFECTATION_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) "
                   "SELECT seq, 1, 'O', 100 + seq FROM seq_1_to_500 UNION ALL "
                   "SELECT 1000 + seq, 1, 'O', 50 FROM seq_1_to_500 UNION ALL "
                   "SELECT 1000 + seq, 2, 'N', 50 + seq FROM seq_1_to_500");
    // Turning the checks back on does not test the rows already inserted.
    admin->Execute("SET FOREIGN_KEY_CHECKS = 1");
    // Refreshes the optimizer's statistics after the bulk inserts, so that query plans are chosen
    // for the filled tables.
    admin->Execute("ANALYZE TABLE REAFFECTATIONS, LIQUIDATIONS_AFFECTATIONS, LIQUIDATION_SUR_MARCHE, LIQUIDATIONS");
    qor::bench::PurgerJournalPreparation(*admin);

    bench::SessionPilvoScriptee session(tdb);
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;
    QTemporaryDir dossier;

    // The page header is read here, before the timer starts. dm and s refer into session, which is
    // declared first and so outlives docs.
    TdmVisuDocReaffMarche docs(dm, s, TEntetePage::Lire(dm.MyConnection(), QStringLiteral("0750001A")));
    int pages = 0;
    QElapsedTimer t;
    t.start();
    // The callback runs inside Editer and captures by reference; pages stays 0 if it is not
    // called. One rendered document serves both the page count and the PDF.
    const TIssueEditionReaff issue = docs.Editer(true, QDateTime(), [&](report::Report& r) {
        auto document = r.render();
        pages = document->pageCount();
        r.printToPdf(*document, dossier.filePath(QStringLiteral("reaffectations.pdf")));
    });
    // Taken before the count below, so that query is not timed.
    const double secondes = bench::Secondes(t);
    // A connection sees its own uncommitted changes, so this count alone would not prove a commit;
    // the result of Editer is tested with it.
    const auto numerotees =
        db::ScalarInteger(dm.MyConnection(), QStringLiteral("SELECT COUNT(*) FROM REAFFECTATIONS WHERE NUMERO > 0"));
    std::printf("validation of 500 reaffectations: %.3f s, %lld numbered, %d printed lines, %d pages, %s\n", secondes,
                static_cast<long long>(numerotees), docs.DernierDocument().Count(), pages,
                issue == TIssueEditionReaff::Imprime ? "committed" : "NOT committed");
    // Printed whatever the outcome; the exit status tells whether the figure stands for a complete
    // validation.
    std::printf("TIME reaffectations-validate-500 %.3f\n", secondes);
    return issue == TIssueEditionReaff::Imprime && numerotees == 500 ? 0 : 1;
}
