#include "ledrin/parameters/ui/register_parameters.h"

#include <QMdiArea>

#include "framework/message_dialog.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/parameters/ui/agency_dialog.h"
#include "ledrin/parameters/ui/application_dialog.h"
#include "ledrin/parameters/ui/paired_dialog.h"

namespace qor::ledrin::parameters {

namespace {

// The agency's and the paired establishment's parameters are only viewed while another window is
// open: a list showing the establishment's documents would not follow what the dialog changes.
TFormMode ModeParametres(TFormMode mode) {
    const TMainForm* f = TMainForm::Instance();
    if (mode != fmNone && f && f->MdiArea() && !f->MdiArea()->subWindowList().isEmpty()) return fmReadOnly;
    return mode;
}

}  // namespace

void RegisterParameterWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionParamApplication"), [](const ActionDef&, TFormMode) {
        TfrmParamAppli::ShowCreateModal(TMainForm::Instance());
        RafraichirMenusPrincipaux();
    });
    // The agency's direct-debit and online-payment settings change what the menus offer.
    TMainForm::RegisterOpener(QStringLiteral("ActionParamAgenceComptable"), [](const ActionDef&, TFormMode mode) {
        if (ContexteSession().typeStructure == 3) {
            MessageDlgQOR(QStringLiteral("Un budget annexe ne peut pas être agence comptable."), mtError, mbOKOnly, 0);
            return;
        }
        TfrmParamAgence::ShowCreateModal(ModeParametres(mode), TMainForm::Instance());
        RafraichirMenusPrincipaux();
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionParamEtabJumele"), [](const ActionDef&, TFormMode mode) {
        TfrmParamEtabJumele::ShowCreateModal(ModeParametres(mode), TMainForm::Instance());
        RafraichirMenusPrincipaux();
    });
}

}  // namespace qor::ledrin::parameters
