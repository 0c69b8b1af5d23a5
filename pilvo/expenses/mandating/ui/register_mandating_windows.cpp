#include "pilvo/expenses/mandating/ui/register_mandating_windows.h"

#include "framework/ui/main_form.h"
#include "pilvo/expenses/mandating/ui/mandating_window.h"

namespace qor::pilvo {

namespace {

int niveauMandatement(TFormMode mode) {
    switch (mode) {
        case fmReadWrite: return 3;
        case fmReadOnly: return 1;
        default: return 0;
    }
}

}  // namespace

void RegisterMandatingWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionDepDocMandat"), [](const ActionDef&, TFormMode mode) {
        TfrmVisuMandatement::ShowCreate(QStringLiteral("PILVO"), niveauMandatement(mode), QString(), 0);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionListeMandats"), [](const ActionDef&, TFormMode mode) {
        TfrmVisuMandatement::ShowCreate(QStringLiteral("PILVOICON"), niveauMandatement(mode), QString(), 0);
    });
}

}  // namespace qor::pilvo
