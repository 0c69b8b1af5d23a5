/*
 * Binds the ActionDepDocSituation action to an opener that runs the dialog modally over the main
 * form, whatever the form mode, and drops its modal result.
 */
#include "pilvo/expense_situation/ui/register_expense_situation_windows.h"

#include "framework/ui/main_form.h"
#include "pilvo/expense_situation/ui/expense_situation_window.h"

namespace qor::pilvo::expense_situation {

void RegisterExpenseSituationWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionDepDocSituation"), [](const ActionDef&, TFormMode) {
        AfficherSituationDepensesEngagees(TMainForm::Instance());
    });
}

}  // namespace qor::pilvo::expense_situation
