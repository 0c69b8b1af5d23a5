#pragma once
// The general-journal and account-card windows that the main window opens from its actions
// "ActionJournalGeneral" and "ActionFicheCompte".

namespace qor {

void RegisterJournalWindows();

}  // namespace qor
