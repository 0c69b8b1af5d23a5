#pragma once
// The balance window that the main window opens from its action "ActionBalance".

namespace qor::ledrin::ledger {

void RegisterBalanceWindows();

}  // namespace qor::ledrin::ledger
