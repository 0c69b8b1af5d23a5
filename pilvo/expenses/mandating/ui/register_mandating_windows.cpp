/*
 * Registers two main-window commands as openers that both end in ShowCreate, each with its own
 * context; the form mode becomes an access level, and a mode that gives 0 opens nothing.
 */
#include "pilvo/expenses/mandating/ui/register_mandating_windows.h"

#include "framework/ui/main_form.h"
#include "pilvo/expenses/mandating/ui/mandating_window.h"

namespace qor::pilvo::mandating {

void RegisterMandatingWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionDepDocMandat"), [](const ActionDef&, TFormMode mode) {
        TfrmVisuMandatement::ShowCreate(QStringLiteral("PILVO"), TfrmVisuMandatement::NiveauAcces(mode), QString(), 0);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionListeMandats"), [](const ActionDef&, TFormMode mode) {
        TfrmVisuMandatement::ShowCreate(QStringLiteral("PILVOICON"), TfrmVisuMandatement::NiveauAcces(mode), QString(), 0);
    });
}

}  // namespace qor::pilvo::mandating
