#pragma once
// The openers of the budget view's windows, registered with the main window by action name.

namespace qor::pilvo {

void RegisterBudgetViewWindows();

}  // namespace qor::pilvo
