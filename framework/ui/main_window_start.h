#pragma once
// The creation of a program's main window, the same for every program: it connects to the year's
// base (start checks, constants of the year), logs the user in, loads the currency settings and asks
// for the establishment; the running program's description gives what differs.
#include <QWidget>
#include <memory>

namespace qor {

class TdmMain;

// Null when the start must end (the failing step has already told the user).
std::unique_ptr<QWidget> CreateMainWindow(TdmMain& dm);

}  // namespace qor
