#pragma once
// The general-journal and account-card windows that the main window opens from its actions
// "ActionJournalGeneral" and "ActionFicheCompte".

namespace qor::ledrin::ledger {

void RegisterJournalWindows();

}  // namespace qor::ledrin::ledger
