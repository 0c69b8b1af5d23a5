#pragma once
// The validation of the received external revenues, one reception per run: the first reception of
// the establishment whose documents are all admitted has its credit notes and invoices set validated
// and the reception confirmed, in one transaction that locks the reception and checks again that it
// still qualifies (another user's validation of it is told, never done twice) and that no pending
// invoice keeps an excess over a reversal order that has since left room on it.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "framework/session_context.h"

namespace qor {
class TdmMain;
namespace db {
class Connection;
}
}  // namespace qor

namespace qor::pilvo::external {

class TdmAssistValidRecExternes {
  public:
    TdmAssistValidRecExternes(TdmMain& dm, const SessionContext& contexte);

    // The numbers of the pending invoices whose excess row stands on a reversal order not fully
    // realised (they must be saved again); empty when none.
    QStringList FacturesARecalculer();
    bool AucunDepassementARecalculer() { return FacturesARecalculer().isEmpty(); }
    // "Vous devez retourner en modification de la facture n° ... pour recalcul du montant sur extourne."
    static QString MessageRecalcul(const QStringList& factures);

    // The reception to validate, held by the module; false (-1 held) when none.
    bool ChercherReception();
    std::int64_t Reception() const { return reception_; }

    // 1 validated, 0 nothing to validate. Raises EDBMAJImpossible with the refusal when another user
    // validated the reception meanwhile or an excess must be recomputed; nothing is then written.
    int Valider();

    // Tests: runs inside the validation's transaction, before the reception is locked.
    void SetAvantVerrou(std::function<void()> f) { avantVerrou_ = std::move(f); }

  private:
    TdmMain& dm_;
    SessionContext contexte_;
    std::int64_t reception_ = -1;
    std::function<void()> avantVerrou_;

    db::Connection& conn();
    std::int64_t chercher(bool verrou);
    QStringList facturesARecalculer(bool verrou);
};

}  // namespace qor::pilvo::external
