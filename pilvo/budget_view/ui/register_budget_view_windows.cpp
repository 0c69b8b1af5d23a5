#include "pilvo/budget_view/ui/register_budget_view_windows.h"

#include "framework/ui/main_form.h"
#include "pilvo/budget_view/ui/budget_view_window.h"

namespace qor::pilvo::budget_view {

void RegisterBudgetViewWindows() {
    // The user's rights on the action give the view its level (the transfer only at full rights).
    TMainForm::RegisterOpener(QStringLiteral("ActionVisuBudget"), [](const ActionDef&, TFormMode mode) {
        TfrmVisuBudget::OuvrirVisuBudget(mode);
    });
}

}  // namespace qor::pilvo::budget_view
