#include "ledrin/ledger/ui/register_reference_windows.h"

#include "ledrin/ledger/ui/budget_window.h"
#include "ledrin/ledger/ui/payment_modes_window.h"
#include "framework/ui/main_form.h"

namespace qor::ledrin::ledger {

void RegisterReferenceWindows() {
    // The user's rights on the action decide what the list allows.
    TMainForm::RegisterOpener(
        QStringLiteral("ActionModesPaiement"), [](const ActionDef& action, TFormMode mode) {
            TfrmModeleVisu::ShowCreate<TfrmVisuModesPaiement>(action.windowCaption, mode, voAtteindre);
        });
    // The budget is read only, whatever the user's rights.
    TMainForm::RegisterOpener(QStringLiteral("ActionVisuBudgetLedrin"),
                              [](const ActionDef& action, TFormMode) {
                                  TfrmModeleVisu::ShowCreate<TfrmVisuBudget>(action.windowCaption, fmReadOnly,
                                                                             voSelectionner | voAtteindre);
                              });
}

}  // namespace qor::ledrin::ledger
