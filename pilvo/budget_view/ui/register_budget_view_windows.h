#pragma once
// The openers of the budget view's windows, registered with the main window by action name.

namespace qor::pilvo::budget_view {

void RegisterBudgetViewWindows();

}  // namespace qor::pilvo::budget_view
