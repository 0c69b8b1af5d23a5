/*
 * Ties each action name to an opener that shows its dialog modally, ignoring the action definition
 * and form mode it receives and dropping the dialog's result.
 */
#include "pilvo/statements/ui/register_statement_windows.h"

#include "framework/ui/main_form.h"
#include "pilvo/statements/ui/history_window.h"
#include "pilvo/statements/ui/statement_window.h"

namespace qor::pilvo::statements {

void RegisterStatementWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionBudgetDocEtats"),
                              [](const ActionDef&, TFormMode) { TfrmEtatBudget::AfficherEtatsBudget(); });
    TMainForm::RegisterOpener(QStringLiteral("ActionBudgetDocHistoriques"),
                              [](const ActionDef&, TFormMode) { TfrmHistorique::AfficherHistoriquesBudget(); });
}

}  // namespace qor::pilvo::statements
