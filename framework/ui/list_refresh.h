#pragma once
// The open lists follow what the program saves: once a save of the main data module is in the
// base, every open list window re-reads its rows, so that no list keeps figures a save elsewhere in
// the program changed until the user asks "Actualiser". A program's shell turns it on once.
namespace qor {

class TdmMain;

// From now on, each commit of `dm` that goes through has every open list re-read, through the
// windows' own refresh (PostRefreshAll), once the program is back at rest: not while a modal dialog
// is open (its list's rows stay as the dialog read them) nor while a transaction is open on the
// connection; the commits made meanwhile make one refresh.
void RafraichirListesApresValidation(TdmMain& dm);

}  // namespace qor
