/*
 * Binds two action names to the functions that open their windows, so the main form can launch
 * them by name. Each caption is built inside its lambda, so the establishment's code is read from
 * the session at each opening and not once at registration.
 */
#include "pilvo/suppliers/reaffectations/ui/register_reaffectation_windows.h"

#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "pilvo/suppliers/reaffectations/ui/reaffectation_documents_window.h"
#include "pilvo/suppliers/reaffectations/ui/reaffectation_list_window.h"

namespace qor::pilvo::reaffectations {

void RegisterReaffectationWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionReafEPCPSaisie"), [](const ActionDef&, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<TfrmVisuReaffectMarche>(
            QStringLiteral("Réaffectations de marché - ") + ContexteSession().etablissementId, mode,
            voSelectionner | voTrier);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionReafEPCPDocs"), [](const ActionDef&, TFormMode mode) {
        TfrmVisuDocreaffMarche::Ouvrir(
            QStringLiteral("Documents de réaffectations de marché - ") + ContexteSession().etablissementId, mode);
    });
}

}  // namespace qor::pilvo::reaffectations
