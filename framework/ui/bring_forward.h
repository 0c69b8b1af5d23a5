#pragma once
#include <QWidget>

namespace qor {

// Brings a program's window to the front, restored when minimised, and the dialog open over it (the
// login, a backup, a message) above it: what the running program does when a second start of it in
// the same session is refused.
void AuPremierPlan(QWidget& fenetre);

}  // namespace qor
