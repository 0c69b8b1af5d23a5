#pragma once
// The slip "BORDEREAU DES ORDRES DE RECOUVREMENT": one line per order in twenty slots a page; each
// page after the first opens with "REPORT" (the establishment's orders numbered below its first
// line), each but the last closes with " A REPORTER" (those up to its last line, earlier slips
// included); the last closes with line A (this slip), B (the earlier slips) and C (A + B).
#include <memory>

#include "ledrin/receivables/recovery/recovery_orders.h"
#include "platform/report/report.h"

namespace qor::ledrin::recovery {

inline constexpr int kLignesParPage = 20;

std::unique_ptr<report::Report> CreerBordereauRecouvrement(const DonneesBordereau& d);
// The order forms "ORDRE DE RECOUVREMENT", one page per order of the slip, before the slip itself.
std::unique_ptr<report::Report> CreerOrdresRecouvrement(const DonneesBordereau& d);

}  // namespace qor::ledrin::recovery
