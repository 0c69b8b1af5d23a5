/*
 * Binds five action names of the main window to functions that open the matching supply-order
 * window with the access level handed over by the main form.
 */
#include "pilvo/supply_orders/ui/register_supply_order_windows.h"

#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "framework/user.h"
#include "pilvo/supply_orders/ui/article_catalogue_window.h"
#include "pilvo/supply_orders/ui/documents_window.h"
#include "pilvo/supply_orders/ui/supply_orders_window.h"
#include "pilvo/supply_orders/ui/supply_parameters_window.h"

namespace qor::pilvo::supply_orders {

void RegisterSupplyOrderWindows() {
    // Level 3 edits the parameters; any other level shows them read only.
    TMainForm::RegisterOpener(QStringLiteral("ActionParamAppro"),
                              [](const ActionDef&, TFormMode mode) { TfrmParamAppro::ShowCreateModal(mode); });
    TMainForm::RegisterOpener(QStringLiteral("ActionApproArticles"), [](const ActionDef&, TFormMode mode) {
        // The session is read at each opening and not at registration, so the caption carries the
        // establishment current at that moment.
        const SessionContext session = ContexteSession();
        auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuApprovisionnementArticles>(
            QStringLiteral("Articles  - ") + session.etablissementId, mode, voAtteindre);
        // The article window works with two levels: the one of the action that opened it, and the
        // user's own on the parameters action. ShowCreate can yield null, and a session without a
        // user counts as fmNone.
        if (w) w->SetNiveauParametres(session.user ? session.user->GetNiveauAcces(QStringLiteral("ActionParamAppro")) : fmNone);
    });
    // The order list in its two modes; the level is the user's on the action that opened it.
    TMainForm::RegisterOpener(QStringLiteral("ActionApproSaisie"),
                              [](const ActionDef&, TFormMode mode) { TfrmVisuAppros::ShowCreate(false, mode); });
    TMainForm::RegisterOpener(QStringLiteral("ActionApproEnAttente"),
                              [](const ActionDef&, TFormMode mode) { TfrmVisuAppros::ShowCreate(true, mode); });
    TMainForm::RegisterOpener(QStringLiteral("ActionApproDocuments"),
                              [](const ActionDef&, TFormMode mode) { TfrmVisuDocAppros::ShowCreate(mode); });
}

}  // namespace qor::pilvo::supply_orders
