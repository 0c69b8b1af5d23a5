#include "ledrin/parameters/ui/register_parameters.h"

#include "framework/ui/main_form.h"
#include "ledrin/parameters/ui/agency_dialog.h"
#include "ledrin/parameters/ui/application_dialog.h"
#include "ledrin/parameters/ui/paired_dialog.h"

namespace qor::ledrin::parameters {

void RegisterParameterWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionParamApplication"), [](const ActionDef&, TFormMode) {
        TfrmParamAppli::ShowCreateModal(TMainForm::Instance());
        RafraichirMenusPrincipaux();
    });
    // The agency's direct-debit and online-payment settings change what the menus offer.
    TMainForm::RegisterOpener(QStringLiteral("ActionParamAgenceComptable"), [](const ActionDef&, TFormMode mode) {
        TfrmParamAgence::ShowCreateModal(mode, TMainForm::Instance());
        RafraichirMenusPrincipaux();
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionParamEtabJumele"), [](const ActionDef&, TFormMode mode) {
        TfrmParamEtabJumele::ShowCreateModal(mode, TMainForm::Instance());
        RafraichirMenusPrincipaux();
    });
}

}  // namespace qor::ledrin::parameters
