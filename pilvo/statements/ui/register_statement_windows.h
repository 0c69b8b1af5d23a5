#pragma once

namespace qor::pilvo {

// Registers the openers of the statement and history windows with the main window.
void RegisterStatementWindows();

}  // namespace qor::pilvo
