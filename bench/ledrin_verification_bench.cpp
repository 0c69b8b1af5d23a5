// The periodic verification at scale, on the test base: an establishment of 5 000 accounts (the
// reference chart's and their subdivisions) with 1 000 000 entry lines (100 000 validated entries of
// ten lines, one in twenty an opening balance) and 100 000 budget operations received; each of the
// nineteen controls timed on its own, then the whole report printed to PDF. Run through scripts/bench.
//   Prints TIME verification-control-<n> <s>, TIME verification-report-pdf <s> and the verdicts.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "ledrin/closing/verification/periodic_verification.h"
#include "ledrin/closing/verification/verification_report.h"
#include "ledrin/shell/ledrin_program.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"

using namespace qor;

namespace {

// Builds a large, evenly spread set of accounts, entries and operations, then runs each control on
// it and prints the report. The preparation ranks the accounts in a temporary table and uses the
// rank to deal out lines and operations, so all of it must run on one connection. The main
// function then opens the application's data module, lets the verification list its controls, and
// stores each verdict in that list, from which the report is made.
void preparer(db::Connection& c) {
    // Subdivisions only make up the difference to 5000: if the chart gave 800 accounts, 4200 would
    // be added, dealt in turn over the reference accounts. The total matters, because RANGS must
    // hold ranks 0 to 4999 without a gap: the loads below join on a remainder modulo 5000, and a
    // missing rank would silently drop lines.
    const char* const sql[] = {
        "DELETE FROM CONSTANTES",
        "INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, NOMENCLATURE_REFERENCE, ANNEE_EXERCICE, NB_DECIMALES) "
        "VALUES (1, 'E', 'O', 2018, 2)",
        "INSERT INTO AGENCES (AGENCE_ID) VALUES ('0750001A')",
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, VILLE, COMPTA_GENE, COMPTA_BUD, "
        "TYPE_STRUCTURE) VALUES ('0750001A', 1, '0750001A', 'LYCEE DU BANC', 'PARIS', 'O', 'N', 1)",
        // The chart's accounts, then subdivisions of them up to 5 000 accounts.
        "CALL creer_comptes_cg('0750001A', 1)",
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, CLASSE, SUBDIVISION) "
        "SELECT 5000000 + X.N, '0750001A', R.COMPTE_REFERENCE_ID, CONCAT(R.NUMERO, LPAD(X.N, 4, '0')), "
        "CONCAT('Subdivision ', X.N), LEFT(R.NUMERO, 1), 'O' FROM (SELECT seq AS N FROM seq_1_to_6000) X "
        "JOIN (SELECT COMPTE_REFERENCE_ID, NUMERO, ROW_NUMBER() OVER (ORDER BY NUMERO) - 1 AS RANG, COUNT(*) OVER () "
        "AS NB FROM COMPTES_REFERENCES_PLAN) R ON R.RANG = MOD(X.N, R.NB) "
        "WHERE X.N <= 5000 - (SELECT COUNT(*) FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750001A')",
        "INSERT INTO COMPTES_MOUVEMENTES (ETAB_ID, COMPTE_CG_ID) SELECT 1, COMPTE_CG_ID FROM COMPTES_CG",
        "CREATE TEMPORARY TABLE RANGS (RANG INT PRIMARY KEY, COMPTE_CG_ID BIGINT) AS SELECT ROW_NUMBER() OVER (ORDER BY "
        "COMPTE_CG_ID) - 1 AS RANG, COMPTE_CG_ID FROM COMPTES_CG",
    };
    for (const char* s : sql) c.Execute(QString::fromUtf8(s));
    {
        // This object lives until the end of the block, so both loads and RecopierEcritures run
        // while it exists, and it is gone before the operations are inserted.
        bench::EnMasse masse(c, {QStringLiteral("ECRITURES"), QStringLiteral("LIGNES_ECRITURES")});
        // Entry 20 is a 'BE', entry 21 an 'OC'. In the lines that follow, ids are entry x 10 +
        // line, so entry 1 has 11 to 20 and entry 2 starts at 21. Each entry balances: entry 100
        // has five debits and five credits of 20, 100 on each side. The multipliers put an entry's
        // ten lines on ten different accounts, and give each account 200 lines in all.
        c.Execute(QStringLiteral("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, NUMERO_ECRITURE, VALEURS, ORIGINE, "
                                 "DATE_SAISIE, DATE_VALIDATION) SELECT seq, '0750001A', seq, 'G', IF(MOD(seq, 20) = 0, "
                                 "'BE', 'OC'), '2018-03-01', '2018-03-02' FROM seq_1_to_100000"));
        // Ten lines an entry, debits and credits of one amount in turn on accounts spread over the chart.
        bench::InsererLignesEcritures(
            c, QStringLiteral("LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, DEBIT, CREDIT"),
            QStringLiteral("SELECT E.seq * 10 + K.seq, E.seq, R.COMPTE_CG_ID, K.seq, IF(MOD(K.seq, 2) = 1, 10 + "
                           "MOD(E.seq, 90), NULL), IF(MOD(K.seq, 2) = 0, 10 + MOD(E.seq, 90), NULL) FROM seq_1_to_100000 E "
                           "JOIN seq_1_to_10 K JOIN RANGS R ON R.RANG = MOD(E.seq * 7 + K.seq * 131, 5000)"));
        bench::RecopierEcritures(c);
    }
    // As 13 shares no factor with 5000, the ranks are covered evenly and each account receives 20
    // operations. The six codes follow in turn: seq 1 gives 'RV' and seq 6 gives 'MD'.
    c.Execute(QStringLiteral(
        "INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, NCMPTE, MONTANT, ECRCOD, BORD, NORD, FANUM, "
        "COMPTE_PRISE_EN_CHARGE_ID, COMPTE_LIAISON_ID, DATE_VALIDATION) SELECT seq, '0750001A', C.NUMERO, 10 + MOD(seq, 50), "
        "ELT(1 + MOD(seq, 6), 'MD', 'RV', 'RC', 'AR', 'MX', 'RX'), '1', CAST(MOD(seq, 900) AS CHAR), seq, C.COMPTE_CG_ID, "
        "C.COMPTE_CG_ID, '2018-03-02' FROM seq_1_to_100000 JOIN RANGS R ON R.RANG = MOD(seq * 13, 5000) JOIN COMPTES_CG C "
        "ON C.COMPTE_CG_ID = R.COMPTE_CG_ID"));
    // After such loads the old statistics would mislead the optimizer, and the controls would be
    // timed on unsuitable plans.
    c.Execute(QStringLiteral("ANALYZE TABLE COMPTES_CG, ECRITURES, LIGNES_ECRITURES, OPERATIONS_BUDGETAIRES"));
    bench::PurgerJournalPreparation(c);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Set before the data module is created and connected.
    qor::setCurrentProgram(qor::ledrin::Program());
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    QElapsedTimer t;
    t.start();
    preparer(*admin);
    std::printf("verification: fixture %.1f s, %lld lines, %lld accounts\n", bench::Secondes(t),
                static_cast<long long>(db::ScalarInteger(*admin, QStringLiteral("SELECT COUNT(*) FROM LIGNES_ECRITURES"))),
                static_cast<long long>(db::ScalarInteger(*admin, QStringLiteral("SELECT COUNT(*) FROM COMPTES_CG"))));
    TdmMain dm;
    dm.OpenConnection(tdb.AppParams());
    SessionContext s = SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 1);
    // The year and the reference chart setting agree with the CONSTANTES row of the preparation,
    // and the work date falls after every entry.
    s.anneeExercice = 2018;
    s.dateTravail = QDate(2018, 6, 15);
    s.nomenclatureReference = true;
    ledrin::verification::TdmAssistVerifPerio verif(dm, s);
    std::vector<ledrin::verification::TLignes> lignes = verif.InitialiserControles();
    verif.DebuterVerification();
    double total = 0;
    // Taken by reference: the selection and verdict written here must stay in the list, which
    // LignesRapport reads afterwards.
    for (auto& l : lignes) {
        l.selection = QStringLiteral("Oui");
        t.restart();
        l.verdict = verif.ExecuterControle(l.numero);
        // Only ExecuterControle lies between the restart and this reading; the total is therefore
        // the sum of the controls alone, without DebuterVerification or the printing.
        const double d = bench::Secondes(t);
        total += d;
        std::printf("TIME verification-control-%02d %.3f\n", l.numero, d);
        std::printf("verification: control %d verdict %d\n", l.numero, l.verdict);
    }
    std::printf("TIME verification-all-controls %.3f\n", total);
    // The report's time includes reading the page heading from the base and building the lines, as
    // well as rendering and writing.
    t.restart();
    TEntetePage entete = TEntetePage::Lire(dm.MyConnection(), s.etablissementId);
    entete.dateTravail = s.dateTravail;
    entete.exercice = 2018;
    auto etat = ledrin::verification::CreerEtatVerification(entete, ledrin::verification::LignesRapport(verif, lignes));
    QTemporaryDir dossier;
    report::writePdf(*etat->render(), dossier.filePath(QStringLiteral("verification.pdf")));
    std::printf("TIME verification-report-pdf %.3f\n", bench::Secondes(t));
    // Verdicts are printed for information and do not affect the exit code.
    return 0;
}
