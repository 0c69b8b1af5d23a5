#pragma once
// The openers of the mandating window from Pilvo's two main-window commands (the general-accounting
// program links its balance to the window itself).

namespace qor::pilvo::mandating {

// "ActionDepDocMandat" ("&Mandatement...", context "PILVO") and "ActionListeMandats" ("Liste des
// mandats", context "PILVOICON"), each at the user's access level for "ActionDepDocMandat".
void RegisterMandatingWindows();

}  // namespace qor::pilvo::mandating
