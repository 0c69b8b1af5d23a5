/*
 * Connects three of the main window's actions to the chart of accounts, the entry list and the
 * session validation. The two lists open in the mode they are given. The validation goes through a
 * function of its own, which checks the drafts first, runs the wizard and then refreshes what is
 * on screen.
 */
#include "ledrin/ledger/ui/register_ledger_windows.h"

#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/message_dialog.h"
#include "ledrin/ledger/ui/chart_window.h"
#include "ledrin/ledger/ui/entry_list_window.h"
#include "ledrin/ledger/ui/session_validation_wizard.h"
#include "framework/ui/list_window.h"
#include "framework/ui/main_form.h"

namespace qor::ledrin::ledger {

namespace {

// Leaves before the wizard when there is no draft, or when automatic entries are pending and the
// answer is anything but Yes.
void ouvrirValidationSession(const ActionDef& action) {
    MainQueries etat(*dmMain());
    if (!etat.ExisteBrouillard()) {
        MessageDlgQOR(QStringLiteral("Il n'y a pas d'écriture à valider"), mtInformation,
                      TMsgDlgButtons{mbYes}, 0);
        return;
    }
    if (etat.ExisteOpeBudAValider() &&
        MessageDlgQOR(
            QStringLiteral("Il reste des écritures automatiques non validées.\rVoulez-vous continuer ?"),
            mtInformation, mbYesNo, 0) != mrYes)
        return;
    TfrmModeleAssistant::ShowCreateModal<TfrmAssistValidSession>(action.windowCaption);
    // The drafts just numbered leave the entry list; every open list re-reads what it shows.
    PostRefreshAll();
    // This runs after a cancelled wizard too, since its outcome is not read here.
    RafraichirMenusPrincipaux();
}

}  // namespace

void RegisterLedgerWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionPlanComptable"),
                              [](const ActionDef& action, TFormMode mode) {
                                  TfrmModeleVisu::ShowCreate<TfrmVisuPlanComptable>(
                                      action.windowCaption, mode, voSelectionner | voAtteindre);
                              });
    TMainForm::RegisterOpener(
        QStringLiteral("ActionSaisieEcritures"), [](const ActionDef& action, TFormMode mode) {
            TfrmModeleVisuAOnglet::ShowCreate<TfrmVisuEcritures>(action.windowCaption, mode, voSelectionner);
        });
    // The mode is left unnamed because the validation makes no use of it.
    TMainForm::RegisterOpener(QStringLiteral("ActionValidationSession"),
                              [](const ActionDef& action, TFormMode) { ouvrirValidationSession(action); });
}

}  // namespace qor::ledrin::ledger
