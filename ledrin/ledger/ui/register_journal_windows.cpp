#include "ledrin/ledger/ui/register_journal_windows.h"

#include "ledrin/ledger/ui/account_cards_window.h"
#include "ledrin/ledger/ui/general_journal_window.h"
#include "ledrin/shell/ui/main_form.h"

namespace qor {

void RegisterJournalWindows() {
    ledrin::TMainForm::RegisterOpener(QStringLiteral("ActionJournalGeneral"),
                                      [](const ledrin::ActionDef& action, TFormMode mode) {
                                          TfrmVisuJournal::ShowCreate(action.windowCaption, mode);
                                      });
    ledrin::TMainForm::RegisterOpener(QStringLiteral("ActionFicheCompte"),
                                      [](const ledrin::ActionDef& action, TFormMode mode) {
                                          TfrmVisuFicheCompte::ShowCreate(action.windowCaption, mode);
                                      });
}

}  // namespace qor
