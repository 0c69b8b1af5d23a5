#include "framework/ui/program_start.h"

#include <QApplication>

#include "framework/globals.h"
#include "framework/instance_controller.h"
#include "framework/main_data_module.h"
#include "framework/ui/ini_file_dialog.h"
#include "framework/ui/message_dialog_window.h"
#include "framework/ui/splash_window.h"

namespace qor {

int RunProgram(int argc, char** argv, const ProgramDescription& program, const SplashTexts& splashTexts,
               const MainWindowFactory& createMainWindow) {
    setCurrentProgram(program);
    // A second start in the same session ends here, silently: no window, no message, no log line.
    TInstanceController instance(program.mutexName);
    if (!instance.IsFirstInstance()) return 0;
    instance.CreateMutex();

    QApplication app(argc, argv);
    QApplication::setApplicationName(program.title);
    InitialiserGlobales();
    MessageDialogWindow box;
    ScopedMessageDialog installedBox(box);

    int rc = 0;
    {
        auto splash = std::make_unique<TfrmIntro>(splashTexts.firstWord, splashTexts.secondWord, program.splashVersion);
        splash->show();
        QApplication::processEvents();

        TdmMain dm;
        SetDmMain(&dm);
        dm.dmMainCreate([](QString& path) { return TfrmFichIni::Demander(path) == QDialog::Accepted; });
        std::unique_ptr<QWidget> mainWindow;
        if (!dm.TerminateRequested()) mainWindow = createMainWindow(dm);
        splash.reset();
        if (mainWindow && !dm.TerminateRequested()) {
            mainWindow->show();
            rc = app.exec();
        }
        mainWindow.reset();
        dm.dmMainDestroy();
        SetDmMain(nullptr);
    }
    TdmMain::NettoyerDossiersTravail();
    FinaliserGlobales();
    instance.ReleaseMutex();
    return rc;
}

}  // namespace qor
