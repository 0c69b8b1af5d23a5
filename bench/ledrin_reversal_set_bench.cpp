// The writing of a reversal set of 10 000 provisional items (8 000 mandates paid on the accrued-expenses
// account, 2 000 revenue orders linked on the accrued-income account), each with its supplier of a file
// of 5 000, in one transaction. Run through scripts/bench.
//   Prints TIME reversal-set-1e4 <s> and checks the set (10 000 records, every item stamped).
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "ledrin/budget_exchange/reversal/reversal_set.h"
#include "platform/dbf/dbf_table.h"

using namespace qor;
using namespace qor::ledrin::budget_exchange;
using qor::bench::Secondes;

// Prepares one establishment's accounts, suppliers and validated operations through an
// administration connection, then runs the transfer once through the application's own data
// module. The session is completed before the transfer object is built from it, and the output
// folder is set before the transfer starts. The result is judged both by what the transfer reports
// and by a separate count in the base.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    // Items 1 to 8000 are 'MD' with payment account 1 (4081); items 8001 to 10000 are 'RC' with
    // liaison account 2 (4181) and no payment account. The supplier is 1 + seq MOD 5000, so item
    // 4999 gets F5000 and item 5000 gets F0001: each supplier serves two items, and every number
    // exists in the supplier file.
    const char* const preparation[] = {
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, TYPE_STRUCTURE) "
        "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)",
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE) VALUES (1, '0750001A', '4081', 'CAP'), "
        "(2, '0750001A', '4181', 'PAR'), (3, '0750001A', '4011', 'Fournisseurs')",
        "INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, ADRESSE1, CODE_POSTAL, CONTACT) SELECT "
        "100000 + seq, CONCAT('F', LPAD(seq, 4, '0')), CONCAT('FOURNISSEUR ', seq), CONCAT(seq, ' rue des Lilas'), '75005', "
        "'M. Martin' FROM seq_1_to_5000",
        "INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, SERVCODE, NCMPTE, MONTANT, ECRCOD, FGNUM, "
        "FGRSOC, FGIBAN, MODPAI, TRREF, FANUM, BORD, NORD, COMPTE_LIAISON_ID, COMPTE_PAIEMENT_ID, ETAT_ECRITURE, "
        "DATE_VALIDATION, TRANSFERT_EXTOURNE) SELECT seq, '0750001A', 'A1', IF(seq <= 8000, '60611', '7061'), 12.34, "
        "IF(seq <= 8000, 'MD', 'RC'), CONCAT('F', LPAD(1 + seq MOD 5000, 4, '0')), CONCAT('FOURNISSEUR ', 1 + seq MOD 5000), "
        "'FR7630002005500000157841Z25', 2, CONCAT('Reference ', seq), seq, LPAD(1 + seq DIV 100, 4, '0'), seq, "
        "IF(seq <= 8000, 3, 2), IF(seq <= 8000, 1, NULL), 'OK', '2023-12-31', 'A' FROM seq_1_to_10000",
        "ANALYZE TABLE OPERATIONS_BUDGETAIRES, FOURNISSEURS, COMPTES_CG",
    };
    for (const char* s : preparation) admin->Execute(QString::fromUtf8(s));
    qor::bench::PurgerJournalPreparation(*admin);

    TdmMain dm;
    dm.OpenConnection(tdb.AppParams());
    SessionContext s = SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 1);
    // The year is 2023 while the work date is in January 2024, so the year is not the current one,
    // in keeping with operations validated on 2023-12-31.
    s.anneeExercice = 2023;
    s.dateTravail = QDate(2024, 1, 10);
    s.exerciceCourant = false;
    QTemporaryDir dossier;
    TdmTransfertExtourne extourne(dm, s);
    extourne.FixeCheminDBF(dossier.path());
    QElapsedTimer t;
    t.start();
    const TResultatTransfertExtourne r = extourne.Transferer(-1);
    // Read before the count below, so that the checking query is not part of the measure.
    const double duree = Secondes(t);
    // Every item starts at 'A', so each 'T' comes from this transfer. The count goes through the
    // preparation connection, not the one that did the work.
    const long long marques =
        db::ScalarInteger(*admin, QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE TRANSFERT_EXTOURNE = 'T'"));
    std::printf("reversal set of %d items: %.3f s, %lld stamped, %s\n", r.lignes, duree, marques,
                r.message.toUtf8().constData());
    std::printf("TIME reversal-set-1e4 %.3f\n", duree);
    // The time is printed even when the check fails; the exit code tells whether it is worth
    // keeping.
    return r.issue == TIssueTransfertExtourne::Effectue && r.lignes == 10000 && marques == 10000 ? 0 : 1;
}
