#pragma once
// Registers the committed-expense situation with the main window's openers, by action name.
namespace qor::pilvo::expense_situation {

void RegisterExpenseSituationWindows();

}  // namespace qor::pilvo::expense_situation
