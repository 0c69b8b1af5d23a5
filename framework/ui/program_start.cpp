#include "framework/ui/program_start.h"
#include "framework/ui/whole_titles.h"

#include <QApplication>
#include <QDialog>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QPointer>
#include <QSocketNotifier>
#include <QTranslator>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "framework/globals.h"
#include "framework/instance_controller.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/window_placement.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/icons.h"
#include "framework/ui/ini_file_dialog.h"
#include "framework/ui/message_dialog_window.h"
#include "framework/ui/splash_window.h"
#include "platform/text/french_locale.h"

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

// The splash stays on top of everything: a dialog shown while it is up (the per-user ini question,
// the login, the establishment choice, a message) would open under it. The splash leaves the screen
// as the first dialog shows.
class SplashGuard : public QObject {
public:
    explicit SplashGuard(QWidget* splash) : splash_(splash) { qApp->installEventFilter(this); }
    ~SplashGuard() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && splash_ && watched != splash_) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog->isWindow()) splash_->hide();
        }
        return false;
    }

private:
    QPointer<QWidget> splash_;
};

}  // namespace

QString TexteDejaOuvert(const ProgramDescription& program) {
    return QStringLiteral("Le programme « %1 » est déjà ouvert dans cette session : une seule fenêtre du "
                          "programme peut être ouverte à la fois. Utilisez celle qui est ouverte (elle vient "
                          "d'être mise au premier plan), ou fermez-la avant de le démarrer à nouveau.")
        .arg(program.title);
}

namespace {

// A second start in the same session: the running program comes to the front, and this one says why
// it does not open before it ends (no log line, no work folder: it never reaches the main data module).
int DireDejaOuvert(int argc, char** argv, const ProgramDescription& program, const TInstanceController& instance) {
    InstallerLangueFrancaise();
    QApplication app(argc, argv);
    QApplication::setApplicationName(program.title);
    QApplication::setWindowIcon(IconeSuite());
    InstallerTraductionsQt();
    MessageDialogWindow box;
    ScopedMessageDialog installedBox(box);
    instance.NotifyFirstInstance();
    MessageDlgQOR(TexteDejaOuvert(program), mtInformation, {mbOK}, 0);
    return 0;
}

// The running program's windows brought forward: its main window, or the login and splash before it.
void ProgrammeAuPremierPlan() {
    QWidget* principale = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (!principale || qobject_cast<QMainWindow*>(w))) principale = w;
    if (principale) AuPremierPlan(*principale);
}

}  // namespace

void InstallerLangueFrancaise() { QLocale::setDefault(frenchLocale()); }

bool InstallerTraductionsQt() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(frenchLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return QCoreApplication::installTranslator(translator);
    delete translator;
    return false;
}

int RunProgram(int argc, char** argv, const ProgramDescription& program, const SplashTexts& splashTexts,
               const MainWindowFactory& createMainWindow) {
    setCurrentProgram(program);
    // A second start in the same session ends here: it says why in a window, and the running one comes
    // to the front (a start that ended without a word left the user waiting for a window).
    TInstanceController instance(program.mutexName);
    if (!instance.IsFirstInstance()) return DireDejaOuvert(argc, argv, program, instance);
    instance.CreateMutex();

    // French whatever the machine's locale: every widget takes the default locale when it is made.
    InstallerLangueFrancaise();
    QApplication app(argc, argv);
    QApplication::setApplicationName(program.title);
    QApplication::setWindowIcon(IconeSuite());
    InitialiserGlobales();
    installTerminationHandler(app);
    InstallerTraductionsQt();
    TitresEntiers::Installer();
    MessageDialogWindow box;
    ScopedMessageDialog installedBox(box);
    instance.ListenForOtherStarts(ProgrammeAuPremierPlan);
    InstallerPlacementDansEcran(app);

    int rc = 0;
    {
        auto splash = std::make_unique<TfrmIntro>(splashTexts.firstWord, splashTexts.secondWord, program.splashVersion);
        splash->show();
        QApplication::processEvents();
        SplashGuard splashGuard(splash.get());

        TdmMain dm;
        SetDmMain(&dm);
        dm.dmMainCreate([](QString& path) { return TfrmFichIni::Demander(path) == QDialog::Accepted; });
        std::unique_ptr<QWidget> mainWindow;
        // Whatever fails after the login (a database error of the first establishment choice, of the
        // menu computation, of the user counter...) is reported by the application-wide handler and
        // ends the program in order, as a quit would.
        if (!dm.TerminateRequested() && !RunGuarded([&] { mainWindow = createMainWindow(dm); })) mainWindow.reset();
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
