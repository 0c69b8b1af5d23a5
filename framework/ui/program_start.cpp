#include "framework/ui/program_start.h"

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "framework/globals.h"
#include "framework/instance_controller.h"
#include "framework/main_data_module.h"
#include "framework/ui/ini_file_dialog.h"
#include "framework/ui/message_dialog_window.h"
#include "framework/ui/splash_window.h"

namespace qor {

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminate(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// The end of the desktop session (SIGTERM, SIGHUP) or Ctrl+C ends the program in order, as a quit
// would: every event loop, the modal dialogs' included, returns, and the orderly end runs.
void installTerminationHandler(QApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &c, 1);
        notifier->setEnabled(false);
        QCoreApplication::exit(0);
    });
    struct sigaction sa {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &sa, nullptr);
}

}  // namespace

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
    installTerminationHandler(app);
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
