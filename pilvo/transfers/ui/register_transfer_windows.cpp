#include "pilvo/transfers/ui/register_transfer_windows.h"

#include "framework/ui/main_form.h"
#include "pilvo/transfers/ui/dao_reception_wizard.h"
#include "pilvo/transfers/ui/entries_list_window.h"
#include "pilvo/transfers/ui/memoires_list_window.h"
#include "pilvo/transfers/ui/rejection_documents_window.h"
#include "pilvo/transfers/ui/rejections_reception_wizard.h"

namespace qor::pilvo::transfers {

void RegisterTransferWindows() {
    TMainForm::RegisterOpener(
        QStringLiteral("ActionTransfertEcritures"), [](const ActionDef&, TFormMode mode) {
            TfrmVisuTransfertEcritures::ShowCreate(mode == fmReadWrite ? 3 : mode == fmReadOnly ? 1 : 0);
        });
    // The reception of the accountant's rejections writes: read-write access only.
    TMainForm::RegisterOpener(QStringLiteral("ActionRejetsReception"), [](const ActionDef& action, TFormMode mode) {
        if (mode != fmReadWrite) return;
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistRecepRejets>(
            action.windowCaption.isEmpty() ? QStringLiteral("Réception des rejets du comptable") : action.windowCaption);
        RafraichirMenusPrincipaux();
    });
    // The reception of the expenses paid before authorisation writes: read-write access only.
    TMainForm::RegisterOpener(QStringLiteral("ActionReceptionDAO"), [](const ActionDef& action, TFormMode mode) {
        if (mode != fmReadWrite) return;
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistRecepDAO>(
            action.windowCaption.isEmpty() ? QStringLiteral("Réception des dépenses avant ordonnancement") : action.windowCaption);
        RafraichirMenusPrincipaux();
    });
    // The documents of the rejections only read: any access opens them.
    TMainForm::RegisterOpener(QStringLiteral("ActionRejetsDocument"), [](const ActionDef&, TFormMode mode) {
        TfrmVisuBordereauxRejets::ShowCreate(mode == fmReadWrite ? 3 : mode == fmReadOnly ? 1 : 0);
    });
    // The invoices-for-services sets: any access reads them, sending needs read-write access.
    TMainForm::RegisterOpener(QStringLiteral("ActionTransfertMemoires"), [](const ActionDef&, TFormMode mode) {
        TfrmVisuTransfertMemoires::ShowCreate(mode == fmReadWrite ? 3 : mode == fmReadOnly ? 1 : 0);
    });
}

}  // namespace qor::pilvo::transfers
