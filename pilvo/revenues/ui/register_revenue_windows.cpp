/*
 * Ties four action names to the list windows they open. Registration only stores the lambdas; when
 * an opener runs, it passes the mode it receives, a caption and a set of option flags to
 * TfrmModeleVisu::ShowCreate for its window class.
 */
#include "pilvo/revenues/ui/register_revenue_windows.h"

#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "pilvo/revenues/ui/catalogue_windows.h"
#include "pilvo/revenues/ui/client_windows.h"
#include "pilvo/revenues/ui/memoire_windows.h"
#include "pilvo/revenues/ui/revenue_windows.h"

namespace qor::pilvo::revenues {

void RegisterRevenueWindows() {
    // One window per class, its caption the action's followed by the establishment's code.
    TMainForm::RegisterOpener(QStringLiteral("ActionOrdreRecette"), [](const ActionDef&, TFormMode mode) {
        // The establishment's code is read when the opener runs, not at registration, so the
        // caption follows the session of that moment. The option flags are the ones TfrmVisuRecint
        // also sets in its constructor; a change belongs in both places.
        TfrmModeleVisu::ShowCreate<TfrmVisuRecint>(QStringLiteral("Recettes Internes - ") + ContexteSession().etablissementId,
                                                   mode, voSelectionner | voTrier);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionPrestations"), [](const ActionDef&, TFormMode mode) {
        // Takes voAtteindre where the revenues and the mémoires take voTrier.
        TfrmModeleVisu::ShowCreate<TfrmVisuPrestations>(
            QStringLiteral("Prestations - ") + ContexteSession().etablissementId, mode, voSelectionner | voAtteindre);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionMemoires"), [](const ActionDef&, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<TfrmMemoires>(QStringLiteral("Mémoires - ") + ContexteSession().etablissementId, mode,
                                                 voSelectionner | voTrier);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionClients"), [](const ActionDef&, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<TfrmVisuClients>(QStringLiteral("Clients - ") + ContexteSession().etablissementId,
                                                    mode, voSelectionner | voAtteindre);
    });
}

}  // namespace qor::pilvo::revenues
