// Quentar, the suite's installer: a wizard over the catalogue "Catalogue/catalog.inf" of the working
// folder. It takes no argument. Every system path it reads or writes lies below one installation
// root: "/" on a workstation, the folder named by QUENTAR_RACINE for a trial that must leave the
// machine alone.
#include <QApplication>

#include "quentar/base/installation.h"
#include "quentar/ui/wizard.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Installation - QOR MySQL"));
    const QString racine = qEnvironmentVariable("QUENTAR_RACINE", QStringLiteral("/"));
    const qor::quentar::Installation installation(racine);
    qor::quentar::ui::TFormMain fenetre(installation, QStringLiteral("Catalogue/catalog.inf"));
    fenetre.show();
    return app.exec();
}
