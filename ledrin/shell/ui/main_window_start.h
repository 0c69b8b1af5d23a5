#pragma once
// The creation of Ledrin's main window: it connects to the year's base, runs the start checks and
// loads the constants, then logs the user in and asks for the establishment.
#include <QWidget>
#include <memory>

namespace qor {
class TdmMain;
}

namespace qor::ledrin {

std::unique_ptr<QWidget> CreateMainWindow(TdmMain& dm);

}  // namespace qor::ledrin
