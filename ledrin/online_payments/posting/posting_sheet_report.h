#pragma once
// The printed posting sheets of online receipts of one run or reprint: every sheet from a new page
// with its own page numbers, its lines by debit account ("TOTAL") and by pair of accounts
// ("SOUS-TOTAL"), "TOTAL ETABLISSEMENT" at its foot. A4 landscape.
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/online_payments/posting/posting_sheets.h"
#include "platform/report/report.h"

namespace qor::ledrin::online_posting {

// `entete`: the establishment chosen at login (academy, year, working date); `items` sorted as the
// data module gives them.
std::unique_ptr<report::Report> CreerEtatFichesEcrituresTP(const TEntetePage& entete, const std::vector<TEditionFE>& items);

}  // namespace qor::ledrin::online_posting
