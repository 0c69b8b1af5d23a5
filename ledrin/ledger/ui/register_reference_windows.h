#pragma once
// Registers with Ledrin's main window the openers of the references' windows: the payment modes
// ("ActionModesPaiement") and the budget ("ActionVisuBudgetLedrin").

namespace qor::ledrin::ledger {

void RegisterReferenceWindows();

}  // namespace qor::ledrin::ledger
