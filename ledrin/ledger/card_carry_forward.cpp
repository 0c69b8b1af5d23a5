/*
 * Rebuilds the running debit and credit totals of an account's cards. MettreAJourReports walks the
 * cards by number; for each, CalculerTotauxFiche adds the card's own lines to the totals that
 * TotauxFichePrecedente reads back from the base, and EnregistrerTotauxFiche stores a changed
 * result. Each step therefore depends on the one before having been written through the same
 * connection.
 */
#include "ledrin/ledger/card_carry_forward.h"

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"

namespace qor::ledrin::ledger {

// The session is copied, so a later change to the caller's number of decimals has no effect here;
// dm is held by reference and must outlive this object.
TdmMAJFichesDeComptes::TdmMAJFichesDeComptes(TdmMain& dm, const SessionContext& session)
    : dm_(dm), session_(session) {}

bool TdmMAJFichesDeComptes::MettreAJourReports(std::int64_t compteId) {
    try {
        TransactionGuard transaction(dm_, true);
        auto fiches = db::NewStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT FICHE_DE_COMPTE_ID, NUMERO_FICHE, TOTAL_DEBITEUR, TOTAL_CREDITEUR "
                           "FROM FICHES_DE_COMPTE WHERE COMPTE_CG_ID = :COMPTE ORDER BY NUMERO_FICHE"),
            {{"COMPTE", static_cast<long long>(compteId)}});
        fiches->Open();
        // With own debits of 100, 40 and 5, cards 1 to 3 get 100, 140 and 145. In another order,
        // card 2 could add its 40 to a stale total of card 1.
        for (fiches->First(); !fiches->Eof(); fiches->Next()) {
            const std::int64_t id = fiches->Fields(0).AsLargeInt();
            const auto [debit, credit] =
                CalculerTotauxFiche(id, static_cast<int>(fiches->Fields(1).AsInteger()), compteId);
            // Unchanged cards are not written. The next card still reads a correct total, since
            // the stored one already equals the computed one.
            if (fiches->Fields(2).AsCurrency() != debit || fiches->Fields(3).AsCurrency() != credit)
                EnregistrerTotauxFiche(id, debit, credit);
        }
        transaction.Commit();
        return true;
    } catch (const std::exception&) {
        // The guard is destroyed before this handler starts, so the transaction is not held open
        // while the dialog waits for the user.
        MessageDlgQOR(QStringLiteral("Mise à jour report des fiches de comptes impossible"), mtWarning,
                      mbOKOnly, 0);
        return false;
    }
}

std::pair<Currency, Currency> TdmMAJFichesDeComptes::CalculerTotauxFiche(std::int64_t ficheId,
                                                                         int numeroFiche,
                                                                         std::int64_t compteId) {
    // A sum over no lines is NULL in SQL, hence the COALESCE; such a card simply repeats the
    // previous totals. The aggregate yields one row in either case, so no empty check is needed.
    auto q = db::NewStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT COALESCE(SUM(DEBIT), 0), COALESCE(SUM(CREDIT), 0) FROM LIGNES_ECRITURES "
                       "WHERE FICHE_DE_COMPTE_ID = :FICHE"),
        {{"FICHE", static_cast<long long>(ficheId)}});
    q->Open();
    Currency debit = q->Fields(0).AsCurrency(), credit = q->Fields(1).AsCurrency();
    // Card 1 starts the chain. For a later card whose predecessor is absent, the lookup gives
    // zero, so the chain starts again from that card's own lines.
    if (numeroFiche != 1) {
        const auto [d, c] = TotauxFichePrecedente(numeroFiche - 1, compteId);
        debit += d;
        credit += c;
    }
    return {ArrondirMontant(session_.nbDecimales, debit), ArrondirMontant(session_.nbDecimales, credit)};
}

std::pair<Currency, Currency> TdmMAJFichesDeComptes::TotauxFichePrecedente(int numeroFiche,
                                                                           std::int64_t compteId) {
    auto q = db::NewStatement(dm_.MyConnection(),
                     QStringLiteral("SELECT TOTAL_DEBITEUR, TOTAL_CREDITEUR FROM FICHES_DE_COMPTE "
                                    "WHERE COMPTE_CG_ID = :COMPTE AND NUMERO_FICHE = :NUMERO"),
                     {{"COMPTE", static_cast<long long>(compteId)}, {"NUMERO", numeroFiche}});
    q->Open();
    if (q->IsEmpty()) return {};
    return {ArrondirMontant(session_.nbDecimales, q->Fields(0).AsCurrency()),
            ArrondirMontant(session_.nbDecimales, q->Fields(1).AsCurrency())};
}

void TdmMAJFichesDeComptes::EnregistrerTotauxFiche(std::int64_t ficheId, Currency debit, Currency credit) {
    try {
        db::Run(
            dm_.MyConnection(),
            QStringLiteral("UPDATE FICHES_DE_COMPTE SET TOTAL_DEBITEUR = :DEBIT, TOTAL_CREDITEUR = :CREDIT "
                           "WHERE FICHE_DE_COMPTE_ID = :FICHE"),
            {{"DEBIT", debit}, {"CREDIT", credit}, {"FICHE", static_cast<long long>(ficheId)}});
    } catch (const std::exception&) {
        dm_.Log('I', QStringLiteral("PILVO : Erreur à la MAJ des fiches de comptes"),
                QStringLiteral("TdmMAJFichesDeComptes.CalculDebitCreditFdeC"));
        // Rethrown so that MettreAJourReports skips its commit; swallowing the error would let
        // later cards build on a total that was not stored.
        throw;
    }
}

}  // namespace qor::ledrin::ledger
