/*
 * Ties two main-window action names to the lists they open. Each opener builds its caption when it
 * runs, so the caption carries the establishment code of the session at that moment.
 */
#include "pilvo/expenses/liquidations/ui/register_liquidation_windows.h"

#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "pilvo/expenses/dao/ui/dao_list_window.h"
#include "pilvo/expenses/liquidations/ui/liquidation_list_window.h"

using namespace qor::pilvo::dao;

namespace qor::pilvo::liquidations {

namespace {

// The captions of both lists end with the establishment's code.
QString legende(const char* titre) {
    return QString::fromUtf8(titre) + QStringLiteral(" - ") + ContexteSession().etablissementId;
}

}  // namespace

void RegisterLiquidationWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionLiquidations"), [](const ActionDef&, TFormMode mode) {
        // This list is opened with both selecting and sorting; the DAO list below gets selecting
        // alone.
        TfrmModeleVisu::ShowCreate<TfrmVisuLiquidations>(legende("Liquidations"), mode, voSelectionner | voTrier);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionDAOenAttente"), [](const ActionDef&, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<TfrmVisuDAO>(legende("DAO en attente"), mode, voSelectionner);
    });
}

}  // namespace qor::pilvo::liquidations
