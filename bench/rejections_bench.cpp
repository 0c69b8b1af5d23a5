// A rejections set of 5 000 rejected revenue orders on 10 slips: general accounting writes the REJET
// set (one transaction: read under lock, three files, register row, stamps), then the budget program
// receives it (one transaction: reception row, 5 000 rejections, the orders flagged, the reject slip
// made). Run through scripts/bench.
//   Prints TIME rejections-set-5e3 <s> and TIME rejections-reception-5e3 <s>, and checks both.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "framework/program_description.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/rejections/rejections_set.h"
#include "ledrin/shell/ledrin_program.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/transfers/rejection_slips.h"
#include "pilvo/transfers/rejections_reception.h"
#include "platform/db/statement.h"

using namespace qor;
using qor::bench::Secondes;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    // The statements share one numbering, so that an operation can be matched with its order and
    // slip. For seq 37 the order is 500037, of amount 37, on slip 300001 + 36 mod 10 = 300007,
    // which has number 7. Its operation is 600037, with BORD '0007', NORD '00037' and a REFECRIT
    // of 24 characters: RECETTE padded to 10, 7 padded to 10, then 0037. A change to one formula
    // must be carried to the others.
    const char* const preparation[] = {
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, COMPTA_BUD, "
        "TYPE_STRUCTURE) VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 'O', 1)",
        "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) SELECT 300000 + seq, '0750001A', "
        "seq, 'RC' FROM seq_1_to_10",
        // Order n on slip 1 + (n - 1) mod 10, amount n.
        "INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, MONTANT) SELECT "
        "500000 + seq, '0750001A', seq, 300001 + (seq - 1) MOD 10, seq FROM seq_1_to_5000",
        // The accountant's rejections, dated by the validation run.
        "INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, SERVCODE, NCMPTE, MONTANT, REFECRIT, "
        "ECRCOD, FANUM, BORD, NORD, ETAT_ECRITURE, REJET, COMMENTAIRE_REJET, DATE_VALIDATION) SELECT 600000 + seq, "
        "'0750001A', 'AP', '7061', seq, CONCAT(RPAD('RECETTE', 10, ' '), RPAD(1 + (seq - 1) MOD 10, 10, ' '), "
        "LPAD(seq, 4, '0')), 'RC', seq, LPAD(1 + (seq - 1) MOD 10, 4, '0'), LPAD(seq, 5, '0'), 'RC', 'I', "
        "'Imputation erronée', '2024-03-14' FROM seq_1_to_5000",
    };
    // The literals hold accented text, hence the decoding from UTF-8.
    for (const char* s : preparation) admin->Execute(QString::fromUtf8(s));
    bench::PurgerJournalPreparation(*admin);

    bench::SessionPilvo session(tdb);
    // Both halves of the bench work through this one data module and session; only the current
    // program changes between them. They are references into `session`, which has to outlive their
    // users.
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;

    // General accounting writes the set and zips it.
    setCurrentProgram(ledrin::Program());
    // The set's files are written in the first folder and their zip goes to the second, which is
    // the one the reception checks.
    QTemporaryDir envoi, dossier;
    ledrin::budget_exchange::TdmTransfertRejet ecriture(dm, s);
    ecriture.FixeCheminDBF(envoi.path());
    QElapsedTimer t;
    t.start();
    const auto envoye = ecriture.Transferer(-1);
    // Read before the zip is made, so the time printed for the set leaves the zipping out.
    const double dureeEnvoi = Secondes(t);
    TdmTransferts transferts(dm, s);
    // The && keeps ZipTransfert from running unless the set was committed, so `zippe` is false
    // both for a failed set and for a failed zip.
    const bool zippe = envoye.issue == ledrin::budget_exchange::TIssueTransfertRejet::Effectue &&
                       transferts.ZipTransfert(envoi.path(), dossier.path() + QStringLiteral("/"),
                                               ledrin::budget_exchange::FichiersRejet(), envoye.numero,
                                               QStringLiteral("0750001A"), QStringLiteral("REJET"));
    std::printf("REJET set of %d rejections: %.3f s, %s\n", envoye.lignes, dureeEnvoi,
                envoye.issue == ledrin::budget_exchange::TIssueTransfertRejet::Effectue ? "committed"
                                                                                         : qPrintable(envoye.message));

    // The budget program receives it with its slip.
    setCurrentProgram(pilvo::Program());
    pilvo::transfers::TdmAssistRecepRejets reception(dm, s);
    QTemporaryDir travail;
    reception.FixeCheminDBF(travail.path());
    // The check comes before the timer is restarted and is not part of the reception's time. An
    // empty message means that the reception may go on.
    const auto controle = reception.Controler(dossier.path());
    pilvo::transfers::TdmBordereauxRejets slips(dm, s);
    // Declared outside the callback, which fills it by reference; it stays 0 if the callback is
    // never called.
    std::size_t bordereaux = 0;
    t.restart();
    // The slips are made from inside Receptionner, with the id it hands over, so their cost counts
    // in the reception's time. When the check gave a message nothing is received, and a default
    // result stands in for the tests below.
    const auto recu = controle.message.isEmpty() ? reception.Receptionner([&](std::int64_t id) {
        bordereaux = slips.CreerBordereaux(id).size();
        return true;
    })
                                                 : pilvo::transfers::TResultatReceptionRejets{};
    const double dureeReception = Secondes(t);
    // Counted in the table itself instead of taken from the result. The fixture's INSERT gives no
    // REJET_ID, so the orders counted are those the reception flagged.
    const auto marques =
        db::ScalarInteger(dm.MyConnection(), QStringLiteral("SELECT COUNT(*) FROM ORDRES_RECETTES WHERE REJET_ID IS NOT NULL"));
    std::printf("reception of %lld rejections, %zu slip: %.3f s, %s\n", static_cast<long long>(marques), bordereaux,
                dureeReception,
                recu.issue == pilvo::transfers::TIssueReceptionRejets::Receptionnee
                    ? "committed"
                    : qPrintable(controle.message.isEmpty() ? recu.message : controle.message));
    std::printf("TIME rejections-set-5e3 %.3f\n", dureeEnvoi);
    std::printf("TIME rejections-reception-5e3 %.3f\n", dureeReception);
    // The figures are already printed when this decides the exit code. Success needs the zip, 5000
    // rejections sent, 5000 orders flagged, the zip marked, and exactly one reject slip, although
    // the orders come from ten.
    return zippe && envoye.lignes == 5000 && marques == 5000 && bordereaux == 1 && recu.zipMarque ? 0 : 1;
}
