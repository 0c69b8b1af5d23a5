#pragma once
// The report of the checks made before the change of year ("Basc - Resultat controles"): one
// section per accounting that found something (general accounting, budget accounting, cash
// offices), each in its blocking and non-blocking parts, every check that found something under its
// title with the lines its results give.
#include <memory>

#include "framework/report_heading.h"
#include "platform/report/report.h"
#include "torvane/rollover/rollover_checks.h"

namespace qor::torvane::rollover {

// What the report shows: `typeBase` 0 or 2 the general accounting, 1 or 2 the budget accounting,
// `regies` the cash offices; each section only when one of its checks found something.
std::unique_ptr<report::Report> CreerEtatControles(const ResultatsControles& resultats, int typeBase, bool regies,
                                                   const TEntetePage& entete);

}  // namespace qor::torvane::rollover
