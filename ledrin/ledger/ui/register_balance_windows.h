#pragma once
// The balance window that the main window opens from its action "ActionBalance".

namespace qor {

void RegisterBalanceWindows();

}  // namespace qor
