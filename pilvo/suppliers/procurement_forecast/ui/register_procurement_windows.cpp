/*
 * Connects four action names of the main window with the functions that open the procurement
 * windows, passing on the access mode the main form supplies.
 */
#include "pilvo/suppliers/procurement_forecast/ui/register_procurement_windows.h"

#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "pilvo/suppliers/procurement_forecast/ui/heading_list_window.h"
#include "pilvo/suppliers/procurement_forecast/ui/nomenclature_window.h"
#include "pilvo/suppliers/procurement_forecast/ui/validation_window.h"

namespace qor::pilvo::procurement_forecast {

void RegisterProcurementWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionRubriqueMarche"), [](const ActionDef&, TFormMode mode) {
        TfrmVisuRubriqueMarche::ShowCreate(QStringLiteral("Rubriques de Marchés"), mode);
    });
    // This action and ActionDocumentsEPCP open the same class; the caption constant alone selects
    // the role.
    TMainForm::RegisterOpener(QStringLiteral("ActionSaisieEPCP"), [](const ActionDef&, TFormMode mode) {
        TfrmVisuNomenclatureMarche::ShowCreate(TfrmVisuNomenclatureMarche::kSaisie, mode);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionDocumentsEPCP"), [](const ActionDef&, TFormMode mode) {
        TfrmVisuNomenclatureMarche::ShowCreate(TfrmVisuNomenclatureMarche::kDocuments, mode);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionValidationEPCP"), [](const ActionDef&, TFormMode mode) {
        // The session is read when the action runs, not at registration, so the caption names the
        // establishment current at that moment.
        TfrmVisuValidationEPCP::ShowCreate(QStringLiteral("Validation E.P.A. - ") + ContexteSession().etablissementId, mode);
    });
}

}  // namespace qor::pilvo::procurement_forecast
