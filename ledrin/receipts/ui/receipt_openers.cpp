#include "ledrin/receipts/ui/receipt_openers.h"

#include "framework/ui/bank_windows.h"
#include "framework/ui/main_form.h"
#include "ledrin/receipts/ui/pour_ordre_windows.h"
#include "ledrin/receipts/ui/receipts_window.h"

namespace qor::ledrin::receipts {

void RegisterReceiptWindows() {
    RegisterPourOrdreWindows();
    RegisterBankListWindows();
    TMainForm::RegisterOpener(QStringLiteral("ActionEncaissementsSaisie"), [](const ActionDef& action, TFormMode mode) {
        TfrmVisuEncaissementsSaisie::ShowCreate(action.windowCaption, mode);
    });
}

}  // namespace qor::ledrin::receipts
