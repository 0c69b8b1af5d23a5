#pragma once
// The parameter menu's openers of Ledrin's main window.
namespace qor::ledrin::parameters {

// "Application..." (the application parameters, for every user), "Agence comptable..." and
// "Etablissement jumelé..." (editable at the full access level only); the main window recomputes its
// menus and tool bar once each closes.
void RegisterParameterWindows();

}  // namespace qor::ledrin::parameters
