#pragma once
// The carry-forward chain of an account's cards: each card's cumulative totals are the totals of the
// card numbered one less plus the sums of its own lines. After new cards are stored, the chain is
// recomputed from the lines in the base (never from printed texts), card by card in ascending number
// inside one transaction, so that each card reads the already corrected totals of the one before.
#include <cstdint>
#include <utility>

#include "framework/data_module.h"
#include "framework/session_context.h"
#include "framework/main_data_module.h"

namespace qor::ledrin::ledger {

class TdmMAJFichesDeComptes : public TdmModeleModule {
  public:
    TdmMAJFichesDeComptes(TdmMain& dm, const SessionContext& session);

    // Recomputes and stores the totals of every card of the account in its own transaction. On any
    // failure rolls back (no card changed), warns the user and returns false.
    bool MettreAJourReports(std::int64_t compteId);

    // ---- inside the caller's transaction ----
    // Sums of the card's lines plus the previous card's totals (none for card 1), rounded.
    std::pair<Currency, Currency> CalculerTotauxFiche(std::int64_t ficheId, int numeroFiche,
                                                      std::int64_t compteId);
    // Totals of the account's card of that number, rounded; zero when it does not exist.
    std::pair<Currency, Currency> TotauxFichePrecedente(int numeroFiche, std::int64_t compteId);
    void EnregistrerTotauxFiche(std::int64_t ficheId, Currency debit, Currency credit);

  private:
    TdmMain& dm_;
    SessionContext session_;
};

}  // namespace qor::ledrin::ledger
