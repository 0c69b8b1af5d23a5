#include "pilvo/transfers/ui/register_transfer_windows.h"

#include "framework/ui/main_form.h"
#include "pilvo/transfers/ui/entries_list_window.h"

namespace qor::pilvo::transfers {

void RegisterTransferWindows() {
    TMainForm::RegisterOpener(
        QStringLiteral("ActionTransfertEcritures"), [](const ActionDef&, TFormMode mode) {
            TfrmVisuTransfertEcritures::ShowCreate(mode == fmReadWrite ? 3 : mode == fmReadOnly ? 1 : 0);
        });
}

}  // namespace qor::pilvo::transfers
