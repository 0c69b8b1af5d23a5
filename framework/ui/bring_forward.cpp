/*
 * Restores or shows the window, raises and activates it, then raises and activates any other
 * active modal dialog, last so it ends on top.
 */
#include "framework/ui/bring_forward.h"

#include <QApplication>

namespace qor {

void AuPremierPlan(QWidget& fenetre) {
    if (fenetre.isMinimized())
        fenetre.showNormal();
    else
        fenetre.show();
    fenetre.raise();
    fenetre.activateWindow();
    if (QWidget* dialogue = QApplication::activeModalWidget(); dialogue && dialogue != &fenetre) {
        dialogue->raise();
        dialogue->activateWindow();
    }
}

}  // namespace qor
