// The online-payment posting sheets and the transfer history at scale, on the test base: a run over
// 10 000 pending lines of a support and ten annexes (read and sheets written, printed to PDF,
// entries written and committed); the history of 200 000 transfer lines (first page, total, a
// chosen transfer read whole). Run through scripts/bench.
//   Prints TIME online-posting-<step> <s> and the counts; fails when a count or the books disagree.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "db/books_check.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "ledrin/online_payments/history/transfer_history.h"
#include "ledrin/online_payments/posting/posting_sheet_report.h"
#include "ledrin/online_payments/posting/posting_sheets.h"
#include "ledrin/shell/ledrin_program.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"

using namespace qor;

namespace {

// Expected sizes only: the SQL below spells out its own 10 000 lines and ten annexes, so a change
// here has to be made there too.
constexpr int kLignes = 10000;
constexpr int kAnnexes = 10;

// Annexe n gets establishment number 1 + n and three accounts: 99800 + n in the support's books,
// 99810 + n and 99820 + n in its own. These ranges touch, so an eleventh annexe would collide with
// 99811. Pending rows above 5 000 go to an annexe by their last digit: row 5003 has establishment
// number 5 and account 99824, both of annexe 4. Each annexe thus receives 500 lines.
void preparer(db::Connection& c) {
    const char* const sql[] = {
        "DELETE FROM CONSTANTES",
        "INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, ANNEE_EXERCICE, NB_DECIMALES) VALUES (1, 'E', 2018, 2)",
        "INSERT INTO AGENCES (AGENCE_ID) VALUES ('0750001A')",
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, TELEPAIEMENT) VALUES "
        "('0750001A', 1, '0750001A', 'LYCEE DU BANC', 'O', 'O')",
        // Ten annexes 07500A01 ... 07500A10, their treasury-operation accounts in the support's books.
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, TYPE_STRUCTURE, "
        "COMPTE_ETJUM_ID) SELECT CONCAT('07500A', LPAD(seq, 2, '0')), 1 + seq, '0750001A', CONCAT('ANNEXE ', seq), 'O', 3, "
        "99800 + seq FROM seq_1_to_10",
        "INSERT INTO SACD_SANS_PJ (SACD_ID, ETABLISSEMENT_ID) SELECT CONCAT('07500A', LPAD(seq, 2, '0')), '0750001A' FROM "
        "seq_1_to_10",
        "INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) VALUES (99901, '1859', 'TRSRV')",
        "INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (99901, 'TRSRV')",
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE) VALUES (99900, '0750001A', '5151', 'TRESOR'), "
        "(99950, '0750001A', '4112', 'FRAIS')",
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE) SELECT 99800 + seq, '0750001A', "
        "CONCAT('1851', LPAD(seq, 2, '0')), 'ANNEXE' FROM seq_1_to_10",
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE) SELECT 99810 + seq, "
        "CONCAT('07500A', LPAD(seq, 2, '0')), 99901, '1859', 'TRSRV' FROM seq_1_to_10",
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE) SELECT 99820 + seq, "
        "CONCAT('07500A', LPAD(seq, 2, '0')), '4112', 'FRAIS' FROM seq_1_to_10",
        // Half the lines the support's, the other half spread over its annexes, all paid on its account.
        "INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, ETAB_ID, COMPTE_CG_ID, NUMERO, ETAT, MONTANT, TIREUR, DATE_SAISIE) "
        "SELECT 700000 + seq, IF(seq <= 5000, 1, 2 + MOD(seq, 10)), 99900, seq, 'A', 12.5, CONCAT('FAMILLE ', seq), "
        "'2018-06-12' FROM seq_1_to_10000",
        "INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_TP_ID, COMPTE_CG_ID, MONTANT, ETAT, REFERENCE) "
        "SELECT 800000 + seq, 700000 + seq, IF(seq <= 5000, 99950, 99821 + MOD(seq, 10)), 12.5, 'A', CONCAT('R', seq) FROM "
        "seq_1_to_10000",
        // The history: 200 000 versions sent, one line each, over 50 transfers.
        "INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, MONTANT_REALISE) SELECT 1000000 + seq, "
        "CONCAT('18C', LPAD(seq, 8, '0')), '1', '0750001A', 0 FROM seq_1_to_200000",
        "INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, REFERENCE) SELECT "
        "2000000 + seq, 1000000 + seq, 99950, 10, CONCAT('ELEVE ', seq) FROM seq_1_to_200000",
        "INSERT INTO TRANSFERTS_CG (TRANSFERT_CG_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, DATE_TRANSFERT) SELECT 3000000 + seq, "
        "'0750001A', 'TP', seq, DATE_ADD('2018-01-01', INTERVAL seq DAY) FROM seq_1_to_50",
        "INSERT INTO TRANSFERTS_TP (TRANSFERT_CG_ID, VERSION_CREANCE_ID) SELECT 3000001 + MOD(seq, 50), 2000000 + seq FROM "
        "seq_1_to_200000",
        "ANALYZE TABLE ENCAISSEMENTS_TP, LIGNES_ENCAISSEMENTS, CREANCES, VERSIONS_CREANCES, TRANSFERTS_TP",
    };
    // Order counts here, as later statements refer to ids made by earlier ones. In the history,
    // transfer n receives the rows where MOD(seq, 50) = n - 1, which is 4 000 rows of 10 each.
    for (const char* s : sql) c.Execute(QString::fromUtf8(s));
}

}  // namespace

// Drives a whole posting run first, then reads the transfer history, and ends with a check of the
// books. The posting part goes through one run object: its construction prepares the sheets, its
// items feed the report, and Terminer produces the entries. Faults accumulate, so a wrong count
// does not hide the later timings.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    qor::setCurrentProgram(qor::ledrin::Program());
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::BasePreparee(tdb, preparer);
    bench::SessionAgence session(tdb, QDate(2018, 6, 15), 2);
    TdmMain& dm = session.dm;
    SessionContext& ctx = session.s;
    int fautes = 0;

    // The run below is built on this module, which must outlive it; the inner block ensures that.
    ledrin::online_posting::TdmVisuFichesEcrituresTP fiches(dm, ctx);
    QElapsedTimer t;
    t.start();
    {
        // The timer started just before, so the construction of the run is what the prepare figure
        // measures.
        ledrin::online_posting::EditionFETP run(fiches, QStringLiteral("0750001A"), QDateTime(ctx.dateTravail, QTime(10, 0)));
        std::printf("TIME online-posting-prepare-10000 %.3f\n", bench::Secondes(t));
        std::printf("online-posting: %zu printed lines\n", run.Items().size());
        // 10 000 + 5 000 = 15 000 printed lines expected. The additional 5 000 equal the lines
        // belonging to the annexes, half of those seeded, so a change in the split between support
        // and annexes changes this number.
        fautes += static_cast<int>(run.Items().size()) != kLignes + kLignes / 2;
        t.restart();
        TEntetePage entete;
        entete.exercice = 2018;
        entete.dateTravail = ctx.dateTravail;
        // The report works on the items gathered by the run, before Terminer is called, so
        // printing and entry writing are timed apart.
        auto etat = ledrin::online_posting::CreerEtatFichesEcrituresTP(entete, run.Items());
        QTemporaryDir dossier;
        // Laying out and writing both count in the PDF figure, as does creating the temporary
        // directory, which goes away at the end of the block.
        report::writePdf(*etat->render(), dossier.filePath(QStringLiteral("fetp.pdf")));
        std::printf("TIME online-posting-pdf-10000 %.3f\n", bench::Secondes(t));
        t.restart();
        // Closes the run; the entries are counted after this call.
        run.Terminer();
        std::printf("TIME online-posting-entries-10000 %.3f\n", bench::Secondes(t));
        std::printf("online-posting: %zu entries\n", run.Ecritures().size());
        // One entry plus two for each annexe: 1 + 2 x 10 = 21. The number depends on how many
        // annexes have pending lines, not on how many lines there are.
        fautes += static_cast<int>(run.Ecritures().size()) != 1 + 2 * kAnnexes;
    }

    ledrin::transfer_history::TdmHistoCreancesTP histo(dm, ctx);
    t.restart();
    // Empty criteria must leave the list unfiltered, as the total below is that of all the
    // transfers.
    db::PagedQuery& q = histo.OuvrirListe({});
    std::printf("TIME online-history-first-page-200000 %.3f\n", bench::Secondes(t));
    t.restart();
    // Taken over the full list behind the first page: 200 000 versions at 10 give the 2 000 000
    // compared below.
    const Currency total = q.Sum(QStringLiteral("MONTANT_TOTAL"));
    std::printf("TIME online-history-total-200000 %.3f\n", bench::Secondes(t));
    fautes += total != Currency::fromUnits(2000000);
    t.restart();
    // Selects a single transfer by its number, given as text. Number 7 is transfer 3000007, which
    // holds the rows where MOD(seq, 50) = 6.
    ledrin::transfer_history::CriteresHistoTP un;
    un.selection = ledrin::transfer_history::stTransfert;
    un.valeur = QStringLiteral("7");
    un.etablissement = QStringLiteral("0750001A");
    // Unlike the paged list, this returns all the lines of the transfer at once; 200 000 rows over
    // 50 transfers make the 4 000 expected.
    const auto lignes = histo.Lignes(un);
    std::printf("TIME online-history-one-transfer-4000 %.3f\n", bench::Secondes(t));
    fautes += lignes.size() != 4000u;

    // Comes after the run has ended, so the entries it wrote are part of what is checked.
    const auto casses = db::CheckBooks(*admin);
    std::printf("online-posting: %zu broken invariants\n", casses.size());
    for (const auto& c : casses) std::printf("  %s %s\n", c.name.toUtf8().constData(), c.details.toUtf8().constData());
    fautes += !casses.empty();
    // Any fault gives the same exit code 1; the printed counts tell which step disagreed.
    return fautes == 0 ? 0 : 1;
}
