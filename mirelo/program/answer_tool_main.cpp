// A stand-in for the support centre's answer tool, for the embedded default installation only: the
// access lock starts it with its challenge; it shows the answer and ends when closed.
#include <QApplication>
#include <QMessageBox>

#include "framework/site_password/site_password.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString reponse = args.size() == 2 ? qor::ReponseDefi(args[1]) : QString();
    QMessageBox box(QMessageBox::Information, QStringLiteral("Centre d'assistance (simulation)"),
                    reponse.isEmpty() ? QStringLiteral("Code incorrect.")
                                      : QStringLiteral("Code : %1\nRéponse à saisir : %2").arg(args[1], reponse));
    box.exec();
    return reponse.isEmpty() ? 1 : 0;
}
