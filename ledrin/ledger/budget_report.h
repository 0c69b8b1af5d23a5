#pragma once
// The printed budget: the services grouped by use, each group closed by the sums of its budget,
// movements and available amounts.
#include <memory>

#include "framework/report_heading.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace qor::ledrin::ledger {

// `services`: the print query of TdmVisuBudget, ordered by use first; it must stay open while the
// report lives.
std::unique_ptr<report::Report> CreerEtatBudget(db::Dataset& services, const TEntetePage& entete);

}  // namespace qor::ledrin::ledger
