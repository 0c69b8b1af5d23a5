#pragma once
// The check print of a budget set before its reception: "BUDGET A RECEPTIONNER", the services with
// credits above zero in file order, grouped by use with the total of each use.
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/budget_exchange/budget/budget_reception.h"
#include "platform/report/report.h"

namespace qor::ledrin::budget_exchange {

std::unique_ptr<report::Report> CreerEtatBudgetAReceptionner(const std::vector<ServiceBudgetRecu>& services,
                                                             const TEntetePage& page);

}  // namespace qor::ledrin::budget_exchange
