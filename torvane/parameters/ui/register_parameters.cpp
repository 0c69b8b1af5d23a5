#include "torvane/parameters/ui/register_parameters.h"

#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "torvane/parameters/ui/parameters_dialog.h"

namespace qor::torvane::parameters {

void RegisterParametersDialog() {
    TMainForm::RegisterOpener(QStringLiteral("ActionParamApplication"), [](const ActionDef&, TFormMode) {
        TfrmParamAppli::Executer(TMainForm::Instance());
        // The establishments and the agency decide what the other actions allow.
        RafraichirMenusPrincipaux();
    });
}

}  // namespace qor::torvane::parameters
