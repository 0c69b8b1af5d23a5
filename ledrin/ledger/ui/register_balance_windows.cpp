#include "ledrin/ledger/ui/register_balance_windows.h"

#include "ledrin/ledger/ui/balance_window.h"
#include "ledrin/shell/ui/main_form.h"

namespace qor {

void RegisterBalanceWindows() {
    ledrin::TMainForm::RegisterOpener(QStringLiteral("ActionBalance"), [](const ledrin::ActionDef& action, TFormMode mode) {
        TfrmBalances::ShowCreate(action.windowCaption, mode);
    });
}

}  // namespace qor
