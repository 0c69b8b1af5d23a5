#pragma once
// Opens the catering window and the three catering prints from the main window's actions.

namespace qor::pilvo::catering {

// "ActionSuiviSRH" opens "Saisie du SRH" for the user's level (none: nothing opens; anything but
// read-write: read only); "ActionImpCalculSRH", "ActionEvolRecettes" and "ActionVarCredNou" preview
// their print once the saved service balances.
void RegisterCateringWindows();

}  // namespace qor::pilvo::catering
