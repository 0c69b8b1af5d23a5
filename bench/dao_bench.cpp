// Expenses paid before authorisation: general accounting sends a DAOCG set of 5 000 DAO lines (one
// transaction: read under lock, two files, register row, stamps by id), the budget program receives
// it (one transaction: reception row, 5 000 DAO with their budget-line look-up), and the history
// lists 20 000 DAO sent earlier. Run through scripts/bench.
//   Prints TIME dao-set-5e3 <s>, TIME dao-reception-5e3 <s> and TIME dao-history-2e4 <s>, and checks them.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "framework/program_description.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/dao/dao_history.h"
#include "ledrin/budget_exchange/dao/dao_set.h"
#include "ledrin/shell/ledrin_program.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/transfers/dao_reception.h"
#include "platform/db/statement.h"

using namespace qor;
using qor::bench::Secondes;

// The three measures share one database and must keep this order: the reception reads the archive
// made from the set sent first, and the history counts the lines which that set has just stamped.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    // The seq_1_to_N tables come from MariaDB's SEQUENCE engine, one row per integer. An entry,
    // its line and its DAO row share the identifier 1000000 + seq. Entry 20000 goes to set 800001
    // + 19999 DIV 1000 = 800020, the last of the twenty; entry 20001 gets NULL and so waits. Odd
    // numbers are 'M' and even ones 'D', which leaves 2 500 of each kind to send.
    const char* const preparation[] = {
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, COMPTA_BUD, "
        "TYPE_STRUCTURE) VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 'O', 1)",
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, CLASSE) VALUES (900001, '0750001A', '5151', '5'), "
        "(900002, '0750001A', '6061', '6')",
        "INSERT IGNORE INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID) VALUES (900001, "
        "'00000A', 'DIVERS CREANCIERS', 8)",
        "INSERT INTO TRANSFERTS_CG (TRANSFERT_CG_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, DATE_TRANSFERT) SELECT 800000 + "
        "seq, '0750001A', 'AO', seq, DATE_ADD('2024-01-01', INTERVAL seq DAY) FROM seq_1_to_20",
        // 25 000 validated entries paid by the bank: the first 20 000 sent in 20 sets, the last 5 000 waiting.
        "INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE, "
        "DATE_VALIDATION, ORIGINE) SELECT 1000000 + seq, '0750001A', 'G', 0, seq, DATE_ADD('2024-01-01', INTERVAL "
        "seq MOD 60 DAY), 'OC' FROM seq_1_to_25000",
        "INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, CREDIT, NUMERO_LIGNE) SELECT "
        "1000000 + seq, 1000000 + seq, 900001, 1 + seq MOD 100, 2 FROM seq_1_to_25000",
        "INSERT INTO ECRITURES_DAO (ECRITURE_ID, MENUE_DIVERSE, NATURE, COMPTE_CG_ID, TRANSFERT_CG_ID) SELECT 1000000 + "
        "seq, IF(seq MOD 2 = 0, 'D', 'M'), CONCAT('NATURE ', seq), 900002, IF(seq <= 20000, 800001 + (seq - 1) DIV "
        "1000, NULL) FROM seq_1_to_25000",
    };
    for (const char* s : preparation) admin->Execute(QString::fromUtf8(s));
    // Done before a timer starts, so that its cost stays out of the three figures.
    bench::PurgerJournalPreparation(*admin);

    bench::SessionPilvo session(tdb);
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;

    // One process plays both programs in turn: the current program is switched before the module
    // of that side is built, here, before the reception and again before the history.
    setCurrentProgram(ledrin::Program());
    // The set's files are written to the first folder and their archive to the second, which the
    // reception reads later. QTemporaryDir deletes its folder when destroyed, so both must live
    // until the reception is over.
    QTemporaryDir envoi, dossier;
    ledrin::budget_exchange::TdmTransfertDAO ecriture(dm, s);
    ecriture.FixerDossier(envoi.path());
    QElapsedTimer t;
    t.start();
    const auto envoye = ecriture.Transferer(-1);
    // Read before the archive is made: dao-set-5e3 covers the transfer alone.
    const double dureeEnvoi = Secondes(t);
    TdmTransferts transferts(dm, s);
    // The && stops at a set that did not go through, so no archive is attempted; zippe is then
    // false and the exit status 1.
    const bool zippe = envoye.issue == ledrin::budget_exchange::TIssueTransfertDAO::Effectue &&
                       transferts.ZipTransfert(envoi.path(), dossier.path() + QStringLiteral("/"),
                                               ledrin::budget_exchange::FichiersDAO(), envoye.numero,
                                               QStringLiteral("0750001A"), QStringLiteral("DAOCG"));
    std::printf("DAOCG set %d of %d lines: %.3f s, %s\n", envoye.numero, envoye.lignes, dureeEnvoi,
                envoye.issue == ledrin::budget_exchange::TIssueTransfertDAO::Effectue ? "committed"
                                                                                     : qPrintable(envoye.message));

    setCurrentProgram(pilvo::Program());
    pilvo::transfers::TdmAssistRecepDAO reception(dm, s);
    QTemporaryDir travail;
    reception.FixerDossier(travail.path());
    // The check runs before the timer restarts and is not part of dao-reception-5e3. An empty
    // message means that the reception may go on.
    const auto controle = reception.Controler(dossier.path());
    t.restart();
    // After a refusal a default result replaces the reception, and the time measured has no
    // meaning.
    const auto recu = controle.message.isEmpty() ? reception.Receptionner() : pilvo::transfers::TResultatReceptionDAO{};
    const double dureeReception = Secondes(t);
    std::printf("reception of %d DAO: %.3f s, %s\n", recu.dao, dureeReception,
                recu.issue == pilvo::transfers::TIssueReceptionDAO::Receptionnee
                    ? "committed"
                    : qPrintable(controle.message.isEmpty() ? recu.message : controle.message));

    setCurrentProgram(ledrin::Program());
    ledrin::budget_exchange::TdmHistoriqueDao historique(dm, s);
    std::size_t lignes = 0;
    const double dureeHistorique = bench::Meilleur([&] {
        // Assigned, not accumulated, so the count stays right however many times the helper runs
        // the lambda. The two calls differ by the kind asked for, 0 then 1, over the whole of
        // 2024; the prepared sets are dated 2 to 21 January.
        lignes = historique.SelectionnerHistorique(0, QDate(2024, 1, 1), QDate(2024, 12, 31)).size() +
                 historique.SelectionnerHistorique(1, QDate(2024, 1, 1), QDate(2024, 12, 31)).size();
    });
    std::printf("history of %zu sent DAO (both kinds): %.3f s\n", lignes, dureeHistorique);
    std::printf("TIME dao-set-5e3 %.3f\n", dureeEnvoi);
    std::printf("TIME dao-reception-5e3 %.3f\n", dureeReception);
    std::printf("TIME dao-history-2e4 %.3f\n", dureeHistorique);
    // 25 000 is the 20 000 lines prepared as sent plus the 5 000 sent by this run. The TIME lines
    // are printed even when a check fails, so the exit status must be looked at before they are
    // used.
    return zippe && envoye.lignes == 5000 && recu.dao == 5000 && recu.zipMarque && lignes == 25000 ? 0 : 1;
}
