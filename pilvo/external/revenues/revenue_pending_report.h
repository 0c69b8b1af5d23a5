#pragma once
// The printed list of the external revenues awaiting validation, as the list window selects and sorts
// them: one group per document, the signed amounts and their total.
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "pilvo/external/revenues/revenue_pending.h"
#include "platform/report/report.h"

namespace qor::pilvo::external {

// `selection` and `tri`: the texts of the list's choices, printed on the first page ("" for all).
std::unique_ptr<report::Report> EditionRecExtEnAttente(const std::vector<TLigneRecExtAttente>& lignes,
                                                       const TEntetePage& entete, const QString& selection,
                                                       const QString& tri);

}  // namespace qor::pilvo::external
