// Makes the initialisation image of an absent base for the embedded default installation: the base
// named in the base list's section is saved by Mirelo's own backup into the folder given, then
// dropped with its account, so that the program offers its initialisation.
//   mirelo-image SECTION FOLDER      (the installation's settings as Mirelo reads them)
#include <QCoreApplication>
#include <QTextStream>

#include "mirelo/mirelo_main.h"
#include "mirelo/save_restore.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: mirelo-image SECTION FOLDER\n";
        return 2;
    }
    try {
        qor::mirelo::TdmMain dm({}, QCoreApplication::applicationDirPath());
        dm.SetJournal([&err](char, const QString& t, const QString&) { err << t << "\n"; });
        if (dm.ParamBDD() != 1) return 1;
        dm.CreerRepTemp();
        for (const auto& b : dm.ChargerBases()) {
            if (b.section != args[1]) continue;
            dm.SetBaseCourante(b);
            qor::mirelo::TdmSauvRest sr(dm);
            QTextStream(stdout) << sr.Sauvegarde(args[2], QStringLiteral("Image d'initialisation")) << "\n";
            sr.SupprimeBase(b.BASE, b.USER);
            return 0;
        }
        err << "mirelo-image: no section " << args[1] << "\n";
    } catch (const std::exception& e) {
        err << "mirelo-image: " << e.what() << "\n";
    }
    return 1;
}
