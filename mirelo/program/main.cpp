// Mirelo, the backup and restore program of the suite's bases: one instance per session, its main
// data module, then its one main window.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "framework/instance_controller.h"
#include "framework/ui/message_dialog_window.h"
#include "framework/ui/program_start.h"
#include "mirelo/mirelo_main.h"
#include "mirelo/ui/mirelo_windows.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mirelo"));
    qor::TInstanceController instance(QStringLiteral("Mirelo"));
    if (!instance.IsFirstInstance()) return 0;
    instance.CreateMutex();
    qor::InstallerTraductionsQt();
    qor::MessageDialogWindow messages;
    qor::ScopedMessageDialog installee(messages);

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    qor::mirelo::TdmMain dm(arguments, QApplication::applicationDirPath());
    // The log: one line per entry in the user's data folder; entries never hold a password.
    const QString dossierLog = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/qor");
    QDir().mkpath(dossierLog);
    const QString log = dossierLog + QStringLiteral("/mirelo.log");
    dm.SetJournal([log](char niveau, const QString& texte, const QString& detail) {
        QFile f(log);
        if (!f.open(QIODevice::Append | QIODevice::Text)) return;
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(QStringLiteral("%1 %2 %3 [%4]\n")
                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), QString(QLatin1Char(niveau)), texte, detail)
                    .toUtf8());
    });
    qor::mirelo::TMainForm fenetre(dm);
    fenetre.show();
    return QApplication::exec();
}
