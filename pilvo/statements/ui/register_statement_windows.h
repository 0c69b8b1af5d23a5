#pragma once

namespace qor::pilvo::statements {

// Registers the openers of the statement and history windows with the main window.
void RegisterStatementWindows();

}  // namespace qor::pilvo::statements
