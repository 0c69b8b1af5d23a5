// A stand-in for the support centre's answer tool, for the embedded default installation only: the
// access lock starts it with its challenge and shows beside it; it shows the answer and ends when
// closed, or with the lock.
#include <QApplication>
#include <QMessageBox>
#include <QScreen>

#include "framework/site_password/site_password.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString reponse = args.size() == 2 ? qor::ReponseDefi(args[1]) : QString();
    QMessageBox box(QMessageBox::Information, QStringLiteral("Centre d'assistance (simulation)"),
                    reponse.isEmpty() ? QStringLiteral("Code incorrect.")
                                      : QStringLiteral("Code : %1\nRéponse à saisir : %2").arg(args[1], reponse));
    // In a corner of the screen, so that the access lock, shown at the same time in the middle, stays
    // in sight beside it.
    // Wide enough for its title.
    box.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { min-width: 240px; }"));
    box.adjustSize();
    if (const QScreen* ecran = QGuiApplication::primaryScreen()) {
        const QRect zone = ecran->availableGeometry();
        box.move(zone.right() - box.width() - 40, zone.top() + 40);
    }
    box.exec();
    return reponse.isEmpty() ? 1 : 0;
}
