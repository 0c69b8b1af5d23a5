#pragma once
// "Documents des extournes": the lists of the reversal mandates and of the reversal revenue orders
// of one reception, as the open transaction holds them, each signed by the authorising officer. The
// mandate list prints 14 lines on its first page and 13 on the next ones, carrying its total from
// page to page ("REPORT", "A REPORTER"); a mandate whose supplier is only planned shows the planned
// supplier's name.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/session_context.h"

namespace qor {
class TdmMain;
namespace report {
class Report;
}
}  // namespace qor

namespace qor::pilvo::reversals {

// The liquidation number as printed: without its leading zeros and surrounding blanks.
QString NumeroLiquidationImprime(const QString& numero);

// The two lists of the receptions numbered `numero` from `etabOrigine` (the revenue-order list left
// out when there is none); empty when there is nothing to print. `fournisseurPlanifie` names the
// planned supplier of a mandate without one yet.
std::vector<std::unique_ptr<report::Report>> DocumentsExtourne(
    TdmMain& dm, const SessionContext& contexte, int numero, const QString& etabOrigine,
    const std::function<QString(std::int64_t mandatExtourneId)>& fournisseurPlanifie);

}  // namespace qor::pilvo::reversals
