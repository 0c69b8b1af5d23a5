#pragma once
// Where a program's windows stand on the screen: brought to the front on a second start, and kept
// inside the screen whatever their parent's place or their growth.
#include <QWidget>

class QApplication;

namespace qor {

// Brings a program's window to the front, restored when minimised, and the dialog open over it (the
// login, a backup, a message) above it: what the running program does when a second start of it in
// the same session is refused.
void AuPremierPlan(QWidget& fenetre);

// Moves a top-level window back inside its screen's available area, made smaller first when it is
// larger than that area; a maximised or full-screen window is left as it is.
void GarderDansEcran(QWidget& fenetre);

// From now on every top-level window of the program is kept inside its screen when it shows and when
// it grows (a dialog centred over a window low on the screen, a panel that unfolds).
void InstallerPlacementDansEcran(QApplication& app);

}  // namespace qor
