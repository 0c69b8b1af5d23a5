#pragma once
// The general ledger's windows that the main window opens from its actions.

namespace qor::ledrin::ledger {

// Registers the openers of "ActionPlanComptable", "ActionSaisieEcritures" and
// "ActionValidationSession" with the main window.
void RegisterLedgerWindows();

}  // namespace qor::ledrin::ledger
