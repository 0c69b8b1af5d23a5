#pragma once
// The validation of the received pay liquidations into liquidations, all at once, in one transaction
// per attempt: the pending "PY" receptions of the establishment are locked and read first (another
// user's validation meanwhile leaves none: "Validation effectuée par un autre utilisateur"); every
// line of their records not rejected must have its nature account; the lines are grouped by chapter,
// account, nature account, the reference's first 30 characters, link and settlement accounts and
// supplier, each group one liquidation of origin "P" (its documents counted once per record); then
// exactly the receptions read are confirmed.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/session_context.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::external {

struct TResultatValidationPaye {
    bool validee = false;
    QString message;  // the warning when not validated
    int liquidations = 0;
};

class TdmLiqExt {
  public:
    TdmLiqExt(TdmMain& dm, const SessionContext& contexte);

    // No line of a pending record not rejected lacks its nature account.
    bool ToutesCompletes();
    bool LiqExtEnAttente();
    TResultatValidationPaye Valider();

    // The detail's save: every line of the record gets the establishment's account of that reference
    // account (opened when the establishment has none) as nature account. Raises EDBMAJImpossible with
    // what stopped it (the record validated meanwhile, another user's change), nothing written.
    void AffecterCompteNature(std::int64_t payeId, int compteReferenceId);

    // Tests: runs in each attempt once the receptions are locked.
    void SetApresVerrou(std::function<void()> f) { apresVerrou_ = std::move(f); }

  private:
    TdmMain& dm_;
    SessionContext contexte_;
    std::function<void()> apresVerrou_;

    int validerLiquidations(const std::vector<std::int64_t>& receptions);
};

}  // namespace qor::pilvo::external
