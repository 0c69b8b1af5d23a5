/*
 * Raises windows and clamps them into the available area of their screen. An event filter on the
 * application watches top-level widgets being shown or resized and, once that event has been
 * handled, passes them to GarderDansEcran, which first shrinks and then moves them. A shrink sends
 * a new resize event through the filter, and the next pass then finds nothing left to shrink.
 */
#include "framework/ui/window_placement.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace qor {

void AuPremierPlan(QWidget& fenetre) {
    if (fenetre.isMinimized())
        fenetre.showNormal();
    else
        fenetre.show();
    fenetre.raise();
    fenetre.activateWindow();
    // Raised after the window, since raising the window last could put it over the dialog that
    // blocks it.
    if (QWidget* dialogue = QApplication::activeModalWidget(); dialogue && dialogue != &fenetre) {
        dialogue->raise();
        dialogue->activateWindow();
    }
}

void GarderDansEcran(QWidget& fenetre) {
    if (!fenetre.isWindow() || !fenetre.isVisible() || (fenetre.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    QScreen* ecran = fenetre.screen();
    if (!ecran) return;
    const QRect zone = ecran->availableGeometry();
    QRect cadre = fenetre.frameGeometry();
    // The frame's own thickness stays: only the client area gives way.
    const int tropHaut = cadre.height() - zone.height(), tropLarge = cadre.width() - zone.width();
    if (tropHaut > 0 || tropLarge > 0) {
        fenetre.resize(std::max(fenetre.minimumWidth(), fenetre.width() - std::max(0, tropLarge)),
                       std::max(fenetre.minimumHeight(), fenetre.height() - std::max(0, tropHaut)));
        cadre = fenetre.frameGeometry();
    }
    // QRect's right() is left + width - 1, hence the + 1: in an area 0 to 1919, a frame 800 wide
    // at 1500 moves to 1120. The outer max wins when the minimum size still exceeds the area,
    // keeping the top left corner in view.
    const int x = std::max(zone.left(), std::min(cadre.left(), zone.right() + 1 - cadre.width()));
    const int y = std::max(zone.top(), std::min(cadre.top(), zone.bottom() + 1 - cadre.height()));
    if (x != cadre.left() || y != cadre.top()) fenetre.move(x, y);
}

namespace {

class PlacementDansEcran : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (evenement->type() != QEvent::Show && evenement->type() != QEvent::Resize) return false;
        auto* fenetre = qobject_cast<QWidget*>(objet);
        if (!fenetre || !fenetre->isWindow()) return false;
        // Once the event is through: the window's frame and place are then the ones it shows with.
        QTimer::singleShot(0, fenetre, [f = QPointer<QWidget>(fenetre)] {
            if (f) GarderDansEcran(*f);
        });
        return false;
    }
};

}  // namespace

void InstallerPlacementDansEcran(QApplication& app) { app.installEventFilter(new PlacementDansEcran(&app)); }

}  // namespace qor
