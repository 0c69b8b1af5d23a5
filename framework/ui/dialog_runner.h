#pragma once
// How windows show their modal dialogs: exec() by default; a test puts a script in its
// place that fills the dialog and presses its buttons, as the user would.
#include <QDialog>
#include <functional>

namespace qor {

using ExecuteurDialogue = std::function<int(QDialog&)>;
// Installs `executeur` (empty restores exec()) and returns the previous one.
ExecuteurDialogue SetExecuteurDialogue(ExecuteurDialogue executeur);
// Shows the dialog modally through the installed runner; QDialog::Accepted or Rejected.
int ExecuterDialogue(QDialog& dialog);

}  // namespace qor
