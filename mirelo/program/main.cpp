// Mirelo, the backup and restore program of the suite's bases: one instance per session (a second
// start brings it to the front), its main data module, then its one main window.
#include <QApplication>
#include <memory>

#include "framework/instance_controller.h"
#include "framework/ui/window_placement.h"
#include "framework/ui/icons.h"
#include "framework/ui/message_dialog_window.h"
#include "framework/ui/program_start.h"
#include "mirelo/mirelo_main.h"
#include "mirelo/ui/mirelo_windows.h"
#include "platform/log/log_file.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mirelo"));
    QApplication::setWindowIcon(qor::IconeSuite());
    qor::InstallerPlacementDansEcran(app);
    qor::TInstanceController instance(QStringLiteral("Mirelo"));
    if (!instance.IsFirstInstance()) {
        // A second start brings the running Mirelo to the front and ends, without a window or a message.
        instance.NotifyFirstInstance();
        return 0;
    }
    instance.CreateMutex();
    qor::InstallerTraductionsQt();
    qor::MessageDialogWindow messages;
    qor::ScopedMessageDialog installee(messages);

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    qor::mirelo::TdmMain dm(arguments, QApplication::applicationDirPath());
    // The log: the suite's local log file of the program (owner-only, rotated, registered secrets blanked);
    // entries never hold a password.
    auto journal = std::make_shared<qor::log::LogFile>(QStringLiteral("mirelo.log"));
    journal->Open();
    dm.SetJournal([journal](char niveau, const QString& texte, const QString& detail) {
        using qor::log::Level;
        const Level level = niveau == 'E'   ? Level::Error
                            : niveau == 'W' ? Level::Warning
                            : niveau == 'S' ? Level::System
                            : niveau == 'U' ? Level::User
                                            : Level::Information;
        journal->Write(level, QString(), texte, detail);
    });
    qor::mirelo::TMainForm fenetre(dm);
    instance.ListenForOtherStarts([&fenetre] { qor::AuPremierPlan(fenetre); });
    fenetre.show();
    return QApplication::exec();
}
