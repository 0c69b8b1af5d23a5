// The payments' reception and validation at a large agency's scale: 5 000 validated mandates of 500
// suppliers in 10 establishments (50 suppliers and 10 slips each) received in one transaction, then the
// 5 000 payments, each split in two lines (10 000 lines), validated in one transaction into the draft
// entries of their slips. Run through scripts/bench.
//   Prints TIME payments-reception-5e3 <s> and TIME payments-validation-1e4 <s>, and checks what they
//   stored (5 000 payments, 10 000 lines stamped, 100 balanced entries).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "bench_support.h"
#include "ledrin_support.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "ledrin/payments/payment_reception.h"
#include "ledrin/settlement/payment_validation.h"
#include "platform/db/statement.h"

using namespace qor;
using qor::bench::Secondes;

// Puts mandates in place through the administrator's connection, then drives two modules in turn
// over one session: the reception makes payments out of the mandates, the bench adds a second line
// to each payment, and the validation makes entries out of the lines. The order matters, since
// each step reads rows stored by the one before. Both modules get the same connection and the same
// list of establishments. Setup, ANALYZE and counting stay outside the two timed calls, and the
// exit code depends on the counts, not on the times.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    bench::AgenceDeLExercice(*admin);
    bench::DixEtablissements(*admin);
    bench::ComptesDeLiaisonEtDePaiement(*admin);
    // Mandate m goes to supplier 1 + m MOD 50 and slip 1 + m MOD 10. As 10 divides 50, a
    // supplier's ten mandates share one slip: m = 1, 51, ... 451 all give F00002 on slip 2. Ids
    // leave room for 99 suppliers and 999 mandates per establishment; larger sequences would run
    // into the next establishment's ids.
    const char* const preparation[] = {
        // 50 suppliers per establishment, 10 mandates each, on 10 slips.
        "INSERT INTO FOURNISSEURS_RECEPTIONNES (FOURNISSEUR_RECEPTIONNE_ID, ETSNUM, FGNUM, FGRSOC, FGRIB, FGDOMI, SEPA, "
        "MODPAI) SELECT 900000 + e.ETAB_ID * 100 + s.seq, e.ETABLISSEMENT_ID, CONCAT('F', LPAD(s.seq, 5, '0')), "
        "CONCAT('FOURNISSEUR ', s.seq), '30004000010000000000112', 'BNP', 'N', 1 FROM ETABLISSEMENTS e JOIN seq_1_to_50 s",
        "INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, REFECRIT, FGNUM, FGRSOC, FGRIB, "
        "FGDOMI, ECRCOD, TRREF, FGHFAC, BORD, NORD, PAIEMENT_A_DIFFERER, DATE_VALIDATION, ETAT_ECRITURE, "
        "COMPTE_LIAISON_ID, COMPTE_PAIEMENT_ID) SELECT 800000 + e.ETAB_ID * 1000 + m.seq, e.ETABLISSEMENT_ID, "
        "10 + m.seq, CONCAT('MANDAT ', m.seq), CONCAT('F', LPAD(1 + m.seq MOD 50, 5, '0')), CONCAT('FOURNISSEUR ', "
        "1 + m.seq MOD 50), '30004000010000000000112', 'BNP', 'MD', CONCAT('FACTURE ', m.seq), 100, "
        "1 + m.seq MOD 10, m.seq, 'N', '2024-03-10', 'OK', 700000 + e.ETAB_ID * 10 + 1, 700000 + e.ETAB_ID * 10 + 2 "
        "FROM ETABLISSEMENTS e JOIN seq_1_to_500 m",
        "ANALYZE TABLE COMPTES_CG, FOURNISSEURS_RECEPTIONNES, OPERATIONS_BUDGETAIRES",
    };
    // Run in array order: both INSERTs select from ETABLISSEMENTS, which must be filled beforehand
    // or they add no rows, and ANALYZE comes last so that the statistics count the new rows.
    for (const char* s : preparation) admin->Execute(QString::fromUtf8(s));
    bench::PurgerJournalPreparation(*admin);

    bench::SessionAgence session(tdb);
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;
    const QStringList etablissements = bench::EtablissementsDeLaBase(dm.MyConnection());

    ledrin::payments::TdmAssistRecepPaiements reception(dm, s, etablissements);
    std::vector<ledrin::payments::TLigneRegroupement> grille;
    QElapsedTimer t;
    // The clock starts once the module is built, so only Executer is measured; the validation is
    // timed the same way.
    t.start();
    reception.Executer(etablissements, grille);
    const double dureeReception = Secondes(t);
    const auto paiements = db::ScalarInteger(dm.MyConnection(), QStringLiteral("SELECT COUNT(*) FROM PAIEMENTS"));

    // Each payment split in two lines, as the awaiting-payments window may.
    admin->Execute(QStringLiteral("INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, PAIEMENT_ID, COMPTE_CG_ID, MONTANT, "
                                  "REFERENCE, DIFFERER, REGLEMENT, TYPE_DESTINATAIRE_ID, RIB) SELECT LIGNE_PAIEMENT_ID + "
                                  "1000000000, PAIEMENT_ID, COMPTE_CG_ID, 1, REFERENCE, DIFFERER, REGLEMENT, "
                                  "TYPE_DESTINATAIRE_ID, RIB FROM LIGNES_PAIEMENTS"));
    // The added lines took LIGNES_PAIEMENTS from 5 000 to 10 000 rows, so the optimizer's
    // statistics are refreshed before the validation's queries are planned.
    admin->Execute(QStringLiteral("ANALYZE TABLE LIGNES_PAIEMENTS, PAIEMENTS, PAIEMENTS_ORDO"));
    bench::PurgerJournalPreparation(*admin);

    ledrin::settlement::TdmValidationPaiements validation(dm, s, etablissements);
    t.restart();
    validation.Executer();
    const double dureeValidation = Secondes(t);

    const auto lignes = db::ScalarInteger(dm.MyConnection(),
                                          QStringLiteral("SELECT COUNT(*) FROM LIGNES_PAIEMENTS WHERE DATE_VALIDATION IS NOT NULL"));
    const auto ecritures = db::ScalarInteger(dm.MyConnection(), QStringLiteral("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'PT'"));
    // The COALESCE matters for an entry with one side entirely null: a debit of 50 against a null
    // sum compares as NULL, and HAVING would drop the entry instead of counting it as unbalanced.
    // Entries of every ORIGINE are covered, but one without lines does not appear here.
    const auto desequilibrees = db::ScalarInteger(
        dm.MyConnection(), QStringLiteral("SELECT COUNT(*) FROM (SELECT ECRITURE_ID FROM LIGNES_ECRITURES GROUP BY "
                                          "ECRITURE_ID HAVING SUM(COALESCE(DEBIT, 0)) <> SUM(COALESCE(CREDIT, 0))) x"));
    std::printf("payments %lld, lines validated %lld, entries %lld (unbalanced %lld)\n", static_cast<long long>(paiements),
                static_cast<long long>(lignes), static_cast<long long>(ecritures), static_cast<long long>(desequilibrees));
    std::printf("TIME payments-reception-5e3 %.3f\n", dureeReception);
    std::printf("TIME payments-validation-1e4 %.3f\n", dureeValidation);
    return paiements == 5000 && lignes == 10000 && ecritures == 100 && desequilibrees == 0 ? 0 : 1;
}
