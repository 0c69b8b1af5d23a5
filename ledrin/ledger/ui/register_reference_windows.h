#pragma once
// Registers with Ledrin's main window the openers of the references' windows: the payment modes
// ("ActionModesPaiement") and the budget ("ActionVisuBudgetLedrin").

namespace qor {

void RegisterReferenceWindows();

}  // namespace qor
