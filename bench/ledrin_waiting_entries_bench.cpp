// The waiting automatic entries at volume. First the validation run over 10 000 confirmed mandates on
// 500 slips (20 mandates a slip on two link accounts, each with its nature and payment account), in
// one transaction under the establishment's flag; then the first screen of the mandates' tab holding
// 50 000 waiting entries, in each sort. Run through scripts/bench.
//   Prints TIME waiting-validation-1e4 <s> (with the drafts written and the entries dated, checked)
//   and TIME waiting-list-5e4-sort<k> <s> for the first page of each sort.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "bench_support.h"
#include "ledrin_support.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "ledrin/budget_exchange/entries/entries_validation.h"
#include "ledrin/budget_exchange/entries/waiting_entries.h"
#include "platform/db/statement.h"

using namespace qor;
using namespace qor::ledrin::budget_exchange;
using qor::bench::Secondes;

// Fills the test database through the administration connection, then measures the waiting
// entries' code through an application session on the same base. The validation goes first, over
// confirmed mandates alone, and its results are counted back from the tables; the larger batch for
// the list is added only afterwards, so it weighs neither on that time nor on those counts. A
// short setup or a refused run ends the program at once with 1. Later checks gather in one flag
// that decides the exit code, so the figures are still printed when one of them fails.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    bench::AgenceDeLExercice(*admin);
    // The order matters: the second link account is copied from the 4011 row, and the mandates
    // find their accounts by inner joins on NUMERO, so an account absent at that point leaves
    // mandates out rather than raising an error. The ten nature accounts are picked in a derived
    // table because the server refuses LIMIT directly inside an IN subquery. Mandate 21 gets slip
    // 1 + 20 DIV 20 = 2, amount 10 + 21 = 31, the nature account of rank 1 and link 4011, as 21 %
    // 20 = 1 is under 10.
    const char* const preparation[] = {
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, TYPE_STRUCTURE) "
        "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)",
        // Ten class-6 nature accounts, two link accounts (the second under the first one's reference), a payment account.
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE) "
        "SELECT 700000 + COMPTE_REFERENCE_ID, '0750001A', COMPTE_REFERENCE_ID, NUMERO, LIBELLE FROM COMPTES_REFERENCES_PLAN "
        "WHERE NUMERO IN ('4011', '5151') OR COMPTE_REFERENCE_ID IN (SELECT * FROM (SELECT COMPTE_REFERENCE_ID "
        "FROM COMPTES_REFERENCES_PLAN WHERE NUMERO LIKE '6%' ORDER BY NUMERO LIMIT 10) x)",
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE) SELECT 800001, "
        "ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, '40112', 'Fournisseurs bis' FROM COMPTES_CG WHERE NUMERO = '4011'",
        "INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, 'PMTC' "
        "FROM COMPTES_CG WHERE NUMERO = '5151'",
        "INSERT INTO COMPTES_MOUVEMENTES (ETAB_ID, COMPTE_CG_ID) SELECT 1, COMPTE_CG_ID FROM COMPTES_CG WHERE NUMERO = '5151'",
        // 10 000 confirmed mandates: slip 1 + (n - 1) / 20, mandate n, on link 4011 or 4012 by slip half.
        "INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, SERVCODE, NCMPTE, MONTANT, REFECRIT, ECRCOD, "
        "FANUM, BORD, NORD, FGRSOC, ETAT_ECRITURE, REJET, COMPTE_PRISE_EN_CHARGE_ID, COMPTE_LIAISON_ID, "
        "COMPTE_PAIEMENT_ID, MONTANT_SUR_EXTOURNE) "
        "SELECT s.seq, '0750001A', 'S1', n.NUMERO, 10 + s.seq % 90, "
        "CONCAT('BORDEREAU ', LPAD(1 + (s.seq - 1) DIV 20, 4, '0'), ' MANDAT ', LPAD(s.seq, 5, '0')), 'MD', s.seq, "
        "1 + (s.seq - 1) DIV 20, s.seq, CONCAT('FOURNISSEUR ', s.seq % 300), 'OK', '', n.COMPTE_CG_ID, "
        "IF(s.seq % 20 < 10, l1.COMPTE_CG_ID, l2.COMPTE_CG_ID), p.COMPTE_CG_ID, 0 FROM seq_1_to_10000 s "
        "JOIN (SELECT COMPTE_CG_ID, NUMERO, ROW_NUMBER() OVER (ORDER BY NUMERO) - 1 AS k FROM COMPTES_CG "
        "WHERE NUMERO LIKE '6%') n ON n.k = s.seq % 10 "
        "JOIN COMPTES_CG l1 ON l1.NUMERO = '4011' JOIN COMPTES_CG l2 ON l2.NUMERO = '40112' "
        "JOIN COMPTES_CG p ON p.NUMERO = '5151'",
        "ANALYZE TABLE COMPTES_CG, OPERATIONS_BUDGETAIRES",
    };
    for (const char* s : preparation) admin->Execute(QString::fromUtf8(s));
    bench::PurgerJournalPreparation(*admin);

    bench::SessionAgence session(tdb);
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;
    // Counts go through the session's own connection, so they show the rows as the measured code
    // sees them.
    const auto compter = [&](const char* sql) { return db::ScalarInteger(dm.MyConnection(), QString::fromLatin1(sql)); };

    const long long confirmees = compter("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE ETAT_ECRITURE = 'OK'");
    // With fewer than ten class 6 accounts, for instance, the mandates whose seq % 10 finds no
    // rank would drop out, and the run would be timed on a smaller load.
    if (confirmees != 10000) {
        std::printf("the setup gave %lld confirmed entries, 10 000 needed\n", confirmees);
        return 1;
    }
    TdmValidationEcritureAuto run(dm, s);
    QElapsedTimer t;
    t.start();
    const QString raison = run.Executer();
    // The time is taken before the reason is looked at; an empty reason means the run went
    // through.
    const double dureeRun = Secondes(t);
    if (!raison.isEmpty()) {
        std::printf("run refused: %s\n", qPrintable(raison));
        return 1;
    }
    // The setup's INSERT does not name DATE_VALIDATION, so dated rows are counted as the run's
    // work.
    const long long datees = compter("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE DATE_VALIDATION IS NOT NULL");
    const long long brouillons = compter("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'OR'");
    const long long lignes = compter("SELECT COUNT(*) FROM LIGNES_ECRITURES l JOIN ECRITURES e ON e.ECRITURE_ID = "
                                     "l.ECRITURE_ID WHERE e.ORIGINE = 'OR'");
    std::printf("validation of 10 000 confirmed mandates on 500 slips: %lld dated, %lld draft entries, %lld lines: "
                "%.3f s\n",
                datees, brouillons, lignes, dureeRun);
    std::printf("TIME waiting-validation-1e4 %.3f\n", dureeRun);

    // 50 000 waiting mandates for the list.
    admin->Execute(QStringLiteral(
        "INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, SERVCODE, NCMPTE, MONTANT, REFECRIT, "
        "ECRCOD, FANUM, BORD, NORD, FGRSOC, ETAT_ECRITURE, REJET, COMPTE_PRISE_EN_CHARGE_ID, COMPTE_LIAISON_ID, "
        "MONTANT_SUR_EXTOURNE) SELECT 100000 + s.seq, '0750001A', CONCAT('S', s.seq % 7), n.NUMERO, 10 + s.seq % 90, "
        "CONCAT('BORDEREAU ', LPAD(1 + (s.seq - 1) DIV 20, 4, '0'), ' MANDAT ', LPAD(s.seq, 5, '0')), "
        "ELT(1 + s.seq % 3, 'MD', 'AO', 'RG'), 100000 + s.seq, 1 + (s.seq - 1) DIV 20, s.seq, 'FOURNISSEUR', "
        "ELT(1 + s.seq % 4, '', 'OK', 'RC', 'RA'), '', n.COMPTE_CG_ID, l.COMPTE_CG_ID, 0 FROM seq_1_to_50000 s "
        "JOIN (SELECT COMPTE_CG_ID, NUMERO, ROW_NUMBER() OVER (ORDER BY NUMERO) - 1 AS k FROM COMPTES_CG "
        "WHERE NUMERO LIKE '6%') n ON n.k = s.seq % 10 JOIN COMPTES_CG l ON l.NUMERO = '4011'"));
    // The statistics gathered in the setup predate these 50 000 rows; without a new pass the
    // optimizer could choose the sorts' plans from the old table size.
    admin->Execute(QStringLiteral("ANALYZE TABLE OPERATIONS_BUDGETAIRES"));
    bench::PurgerJournalPreparation(*admin);
    TdmVisuEcritureAttente attente(dm, s);
    // All the confirmed mandates must be dated, while the drafts need only exist: their number is
    // printed, not checked.
    bool ok = datees == 10000 && brouillons > 0;
    for (int tri = 0; tri < 3; ++tri) {
        const double d = bench::Meilleur([&] { attente.ChargerGrille(0, tri, 0); });
        const int lus = attente.QueryGrille().RecordCount();
        std::printf("first screen of the mandates' tab over 50 000 waiting entries, sort %d: %d rows read, %.3f s\n", tri,
                    lus, d);
        std::printf("TIME waiting-list-5e4-sort%d %.3f\n", tri, d);
        // A full first page is required: fewer rows would mean entries missing from the list, more
        // that it read past its page. A failure in one sort stays in the flag while the others are
        // still measured.
        ok = ok && lus == db::PagedQuery::kDefaultPageSize;
    }
    return ok ? 0 : 1;
}
