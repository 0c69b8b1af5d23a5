#pragma once
// The printed daily receipt sheets of one edition or reprint: every sheet from a new page with its
// own page numbers, its lines by debit account ("TOTAL") and by pair of accounts ("SOUS-TOTAL"), and
// "TOTAL ETABLISSEMENT" at its foot. A4 landscape.
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/receipts/posting/daily_sheets.h"
#include "platform/report/report.h"

namespace qor::ledrin::posting {

// `entete`: the establishment chosen at login (academy, year, working date); `items` sorted as the
// data module gives them.
std::unique_ptr<report::Report> CreerEtatFichesQuotidiennes(const TEntetePage& entete,
                                                            const std::vector<TEditionFQE>& items);

}  // namespace qor::ledrin::posting
