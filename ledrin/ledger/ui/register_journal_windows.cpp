/*
 * Gives the main window one opener for the general journal and one for the account card. Both
 * openers pass on the action's caption and the mode they are called with, so what the user may do
 * in the window is not settled here.
 */
#include "ledrin/ledger/ui/register_journal_windows.h"

#include "ledrin/ledger/ui/account_cards_window.h"
#include "ledrin/ledger/ui/general_journal_window.h"
#include "framework/ui/main_form.h"

namespace qor::ledrin::ledger {

void RegisterJournalWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionJournalGeneral"),
                                      [](const ActionDef& action, TFormMode mode) {
                                          TfrmVisuJournal::ShowCreate(action.windowCaption, mode);
                                      });
    TMainForm::RegisterOpener(QStringLiteral("ActionFicheCompte"),
                                      [](const ActionDef& action, TFormMode mode) {
                                          TfrmVisuFicheCompte::ShowCreate(action.windowCaption, mode);
                                      });
}

}  // namespace qor::ledrin::ledger
