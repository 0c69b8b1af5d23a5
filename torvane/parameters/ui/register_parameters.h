#pragma once
// The main menu's "&Application..." opens the "Paramètres QOR" dialog.
namespace qor::torvane::parameters {
void RegisterParametersDialog();
}
