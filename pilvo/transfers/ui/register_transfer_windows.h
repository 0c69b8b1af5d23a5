#pragma once

namespace qor::pilvo::transfers {

// Opens the transfers window of the entries set from "ActionTransfertEcritures" (sending for
// read-write access only).
void RegisterTransferWindows();

}  // namespace qor::pilvo::transfers
