#pragma once

namespace qor::pilvo::revenues {

// Registers with the main window the openers of the internal revenues ("ActionOrdreRecette"), of the
// services catalogue ("ActionPrestations"), of the mémoires ("ActionMemoires") and of the clients of
// mémoires ("ActionClients").
void RegisterRevenueWindows();

}  // namespace qor::pilvo::revenues
