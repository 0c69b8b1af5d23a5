#pragma once
// The insert of a supply order, shared by the order module and the reception of anticipated orders:
// its number drawn in its series (the series row locked first), then its row, in APPROVISIONNEMENTS
// or, received, in APPROV_RECEPT. Inside the caller's transaction.
#include <QString>
#include <cstdint>

#include "framework/session_context.h"

namespace qor {
class TdmMain;
namespace db {
class Connection;
}
}  // namespace qor

namespace qor::pilvo::supply_orders {

struct TApprovisionnement;

// The next NUMERO of the series as text; "-1" when the series is full (999).
QString NumeroSuivantSerie(db::Connection& connexion, const QString& serieId, bool anticipe, bool recu);

// The order's id, or -1 (nothing inserted) when its series is full. A lock wait or a number taken
// meanwhile raises EDBMAJCumul (the next attempt reads again); any other refusal is logged and
// raises EDBMAJImpossible. The market split is the caller's. `numero`, when given, is a number the
// caller already drew under the series' lock in its transaction; `id`, when above 0, an identifier
// the caller already drew.
std::int64_t InsererApprovisionnement(TdmMain& dm, const SessionContext& session, const TApprovisionnement& a,
                                      bool recu, const QString& numero = {}, std::int64_t id = 0);

}  // namespace qor::pilvo::supply_orders
