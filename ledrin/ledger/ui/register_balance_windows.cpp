/*
 * Ties the main window's "ActionBalance" to the balance window, which receives the action's
 * caption and the given mode as they come.
 */
#include "ledrin/ledger/ui/register_balance_windows.h"

#include "ledrin/ledger/ui/balance_window.h"
#include "framework/ui/main_form.h"

namespace qor::ledrin::ledger {

void RegisterBalanceWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionBalance"), [](const ActionDef& action, TFormMode mode) {
        TfrmBalances::ShowCreate(action.windowCaption, mode);
    });
}

}  // namespace qor::ledrin::ledger
