#pragma once
// The parameter menu's openers of Ledrin's main window.
namespace qor::ledrin::parameters {

// "Application...": the application parameters, for every user; the main window recomputes its menus
// and tool bar once it closes.
void RegisterParameterWindows();

}  // namespace qor::ledrin::parameters
