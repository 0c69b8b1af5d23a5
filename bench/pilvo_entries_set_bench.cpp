// The writing of an entries set of 20 000 lines paying 5 000 suppliers, in one transaction: 10 000
// mandated liquidations of two lines each (two services and accounts), on 10 slips of 10 mandates,
// their suppliers with their bank data and one payee in ten. Run through scripts/bench.
//   Prints TIME entries-set-2e4 <s>, the peak memory of the process, the commits the sending made,
//   and checks the set (20 000 entries, 5 000 suppliers, every slip stamped with the one set).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "pilvo/transfers/entries_set.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"

using namespace qor;
using namespace qor::pilvo::transfers;

using qor::bench::PicMemoireKo;
using qor::bench::Secondes;
using qor::bench::StatutSession;

// Seeds a test database over one connection, then times a single Transferer call made over the
// session's own connection. The result is judged from outside the call: the DBF tables it wrote
// are reopened and counted, and the slips carrying the returned set id are counted in the
// database. Transaction counters and memory readings bracket the call, so seeding must be finished
// before the first of them is taken. The process exits with 0 only when the outcome and the three
// checked counts agree with the seeded volumes.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    // The seq_1_to_N tables come from MariaDB's SEQUENCE engine and give one row per number, so
    // each bulk insert is a single statement. Liquidation 7, for example, goes to supplier 100007
    // and to mandate 400000 + 6 * 10 + 1 + 2 = 400063, whose slip is 300001 + 62 DIV 10 = 300007.
    // Its second line goes to mandate 400068 on the same slip. Line ids seq * 2 and seq * 2 + 1
    // keep the two inserts apart: liquidation 1 takes 2 and 3, liquidation 2 takes 4 and 5.
    const char* const preparation[] = {
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, "
        "TYPE_STRUCTURE) "
        "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)",
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, "
        "TYPE_SERVICE, ORDRE) "
        "SELECT seq, '0750001A', CONCAT('S', seq), CONCAT('Service ', seq), 'G', seq FROM seq_1_to_10",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) SELECT seq, seq, 'D' FROM "
        "seq_1_to_10",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (1, '0750001A', 'PEDA', "
        "'P')",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (1, '0750001A', '0LAB', "
        "'L')",
        "INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) SELECT 606000 + seq, "
        "CONCAT('606', seq), 'Fournitures' FROM seq_1_to_10",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) SELECT seq, 606000 + seq, "
        "'0750001A' "
        "FROM seq_1_to_10",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, BUDGETISE) "
        "SELECT seq, seq, 1, 1, seq, 100000000 FROM seq_1_to_10",
        "INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, DOMICILIATION, "
        "RIB_OK, SEPA, "
        "IBAN, BIC, ADRESSE1, CODE_POSTAL, VILLE, DATE_MAJ) SELECT 100000 + seq, CONCAT(LPAD(seq, 5, '0'), "
        "'B'), "
        "CONCAT('FOURNISSEUR ', seq), 2, 'BANQUE', 'O', 'O', CONCAT('FR76300010079412345678', LPAD(seq, 5, "
        "'0')), "
        "'BDFEFRPPXXX', CONCAT(seq, ' rue des Lilas'), '75005', 'PARIS', '2024-01-02' FROM seq_1_to_5000",
        "INSERT INTO TIERS (TIERS_ID, RAISON_SOCIALE, VILLE) SELECT 200000 + seq, CONCAT('TIERS ', seq), "
        "'NANTES' "
        "FROM seq_1_to_500",
        "INSERT INTO RECOUVRE (FOURNISSEUR_ID, TIERS_ID, MODE_PAIEMENT_ID, DOMICILIATION, RIB_OK, SEPA, "
        "IBAN, BIC) "
        "SELECT 100000 + seq * 10, 200000 + seq, 2, 'CIC', 'O', 'O', 'FR7630066100410001057380116', "
        "'CMCIFRPPXXX' "
        "FROM seq_1_to_500",
        "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_MANDATEMENT) "
        "SELECT 300000 + seq, '0750001A', seq, 'MD', '2024-03-10' FROM seq_1_to_10",
        // Mandate (slip b, service s): number (b - 1) * 10 + s.
        "INSERT INTO MANDATS (MANDAT_ID, ETABLISSEMENT_ID, BORDEREAU_ID, NUMERO, EDITE) SELECT 400000 + seq, "
        "'0750001A', "
        "300001 + (seq - 1) DIV 10, seq, 'O' FROM seq_1_to_100",
        // Liquidation n: slip 1 + (n - 1) mod 10, supplier 1 + (n - 1) mod 5000, lines on services s and s
        // + 5.
        "INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, TIERS_ID, "
        "ORIGINE, "
        "DATE_SAISIE, NB_PIECES, REFERENCE, MANDAT_ID, RAISON_FOURNISSEUR_MANDAT, TOTAL_FOURNISSEUR, "
        "RAISON_TIERS_MANDAT, "
        "DOMICILIATION_MANDAT, SEPA_MANDAT, BIC_MANDAT, IBAN_MANDAT) "
        "SELECT seq, '0750001A', seq, 100000 + 1 + (seq - 1) MOD 5000, "
        "IF((1 + (seq - 1) MOD 5000) MOD 10 = 0, 200000 + (1 + (seq - 1) MOD 5000) DIV 10, NULL), 'I', "
        "'2024-03-01', 1, "
        "CONCAT('Facture ', seq), 400000 + ((seq - 1) MOD 10) * 10 + 1 + (seq MOD 5), CONCAT('FOURNISSEUR ', "
        "1 + (seq - 1) MOD 5000), "
        "1000, NULL, 'BANQUE', 'O', 'BDFEFRPPXXX', 'FR7630001007941234567890185' FROM seq_1_to_10000",
        "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, "
        "MONTANT, MANDAT_ID) "
        "SELECT seq * 2, seq, 1 + (seq MOD 5), 10 + seq MOD 90, 400000 + ((seq - 1) MOD 10) * 10 + 1 + (seq "
        "MOD 5) "
        "FROM seq_1_to_10000",
        "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, "
        "MONTANT, MANDAT_ID) "
        "SELECT seq * 2 + 1, seq, 6 + (seq MOD 5), 5.25, 400000 + ((seq - 1) MOD 10) * 10 + 6 + (seq MOD 5) "
        "FROM seq_1_to_10000",
        "ANALYZE TABLE LIQUIDATIONS, LIQUIDATIONS_IMPUTATIONS, MANDATS, BORDEREAUX, FOURNISSEURS, RECOUVRE",
    };
    // The array order matters: parents such as services, accounts and slips come before the rows
    // that name their ids. ANALYZE TABLE stays last so that the optimizer's statistics describe
    // the full tables, not the empty ones.
    for (const char* s : preparation) admin->Execute(QString::fromUtf8(s));
    // Done before the session opens and before any reading is taken, so its cost stays out of the
    // duration and the counters.
    qor::bench::PurgerJournalPreparation(*admin);

    // The references below point into this object, and the transfer object is built from them, so
    // session has to be declared first and outlive both.
    bench::SessionPilvo session(tdb);
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;

    QTemporaryDir dossier;
    TdmTransfertEcritures ecritures(dm, s);
    // The output directory must be set before Transferer runs; the counting lambda further down
    // looks for the tables in this same directory. The directory is deleted when dossier goes out
    // of scope, after the last read.
    ecritures.FixerCheminDBF(dossier.path());
    // A peak never goes down, so the later reading exceeds this one only if the sending needed
    // more memory than everything before it.
    const long long memoireAvant = PicMemoireKo();
    // The server's counters are cumulative, so a first value is kept and subtracted afterwards: 3
    // before and 4 after means one commit. They are read on dm's connection because the sending
    // runs there; the seeding used another.
    const long long commits = StatutSession(dm.MyConnection(), "Com_commit");
    const long long debuts = StatutSession(dm.MyConnection(), "Com_begin");
    QElapsedTimer t;
    t.start();
    const TResultatTransfert r = ecritures.Transferer(-1);
    // Taken before the status queries and the file reads, which would otherwise be counted as
    // sending time.
    const double duree = Secondes(t);
    const long long commitsFaits = StatutSession(dm.MyConnection(), "Com_commit") - commits;
    const long long debutsFaits = StatutSession(dm.MyConnection(), "Com_begin") - debuts;
    const long long memoireApres = PicMemoireKo();

    // Reopens a written table by name and returns its record count, so the check rests on the file
    // itself and not on a figure reported by the transfer.
    const auto lignes = [&](const char* f) {
        return dbf::DbfTable::Open(QDir(dossier.path()).filePath(QString::fromLatin1(f)))->RecordCount();
    };
    // The tables are opened only after a successful sending. Otherwise the count is -1, which can
    // match neither 20000 nor 5000.
    const int entrees = r.issue == TIssueTransfert::Effectue ? lignes("TRECRI.DBF") : -1;
    const int fournisseurs = r.issue == TIssueTransfert::Effectue ? lignes("TRGEFO.DBF") : -1;
    const int tiers = r.issue == TIssueTransfert::Effectue ? lignes("TRLGEFO.DBF") : -1;
    // Counts the slips stamped with this set's id. Each of the 10 slips receives 1 000
    // liquidations, since the slip follows (n - 1) MOD 10, so all 10 are expected.
    const auto marques = db::ScalarInteger(
        dm.MyConnection(), QStringLiteral("SELECT COUNT(*) FROM BORDEREAUX WHERE TRANSFERT_ECRITURE_ID = :T"),
        {{QStringLiteral("T"), r.transfertId}});
    // On failure the message takes the place of "committed"; the temporary behind qPrintable lives
    // until the printf call has ended.
    std::printf("entries set of %d lines, %d suppliers, %d payees: %.3f s, %s\n", entrees, fournisseurs,
                tiers, duree, r.issue == TIssueTransfert::Effectue ? "committed" : qPrintable(r.message));
    std::printf("transactions begun %lld, commits %lld; slips stamped %lld\n", debutsFaits, commitsFaits,
                static_cast<long long>(marques));
    std::printf("peak memory of the process: %lld KiB before the sending, %lld KiB after\n", memoireAvant,
                memoireApres);
    std::printf("TIME entries-set-2e4 %.3f\n", duree);
    // 20000 is 10 000 liquidations of two lines. 5000 is the number of distinct suppliers, each
    // used twice, by liquidations n and n + 5000. The payee count, the transaction counters and
    // the memory are printed for the reader and do not affect the exit code.
    return r.issue == TIssueTransfert::Effectue && entrees == 20000 && fournisseurs == 5000 && marques == 10
               ? 0
               : 1;
}
