// Torvane started as its binary starts it: the shared start with Torvane's description and its own
// main-window creation, on a fresh workstation against the private test server. A robot answers the
// windows as they open (message boxes, the login) and notes what they said.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <stdexcept>

#include "framework/password.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/ini_file_dialog.h"
#include "framework/ui/login_window.h"
#include "framework/ui/main_form.h"
#include "framework/ui/message_dialog_window.h"
#include "framework/ui/program_start.h"
#include "platform/config/settings_store.h"
#include "torvane/shell/tests/support_administration.h"
#include "torvane/shell/ui/admin_dialogs.h"
#include "torvane/shell/ui/torvane_start.h"

using namespace qor;
using namespace qor::torvane;
using namespace qor::torvane::testing;

namespace {

// What the robot does and what it saw during one run.
struct Robot {
    QString password;             // typed at the login; empty: the login is cancelled
    bool raiseOnMainWindow = false;  // an unexpected error once the main window is up
    std::vector<QString> messages;
    bool iniAsked = false;
    int logins = 0;
    int loginWidth = 0, loginTitleWidth = 0;  // the login as it shows, and what its title needs
    bool mainWindow = false;
    QString caption, datePanel, userPanel, yearPanel;
};
Robot* g_robot = nullptr;

void tick() {
    Robot& r = *g_robot;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        if (auto* box = dynamic_cast<TAideEscForm*>(w)) {
            r.messages.push_back(box->MessageLabel()->text());
            box->Buttons().front()->click();
            return;
        }
        if (auto* ini = dynamic_cast<TfrmFichIni*>(w)) {
            r.iniAsked = true;
            ini->reject();
            return;
        }
        if (auto* login = dynamic_cast<TfrmConnexionAdmin*>(w)) {
            ++r.logins;
            r.loginWidth = login->width();
            r.loginTitleWidth = LargeurTitreFenetre(*login);
            if (r.password.isEmpty()) {
                login->reject();
            } else {
                login->EditMotDePasse()->setText(r.password);
                login->accept();
            }
            return;
        }
        if (auto* form = dynamic_cast<TMainForm*>(w); form && !r.mainWindow) {
            r.mainWindow = true;
            r.caption = form->windowTitle();
            r.datePanel = form->PanelText(1);
            r.userPanel = form->PanelText(3);
            r.yearPanel = form->PanelText(4);
            QTimer::singleShot(0, qApp, [raise = r.raiseOnMainWindow] {
                if (raise) HandleApplicationError(std::make_exception_ptr(std::runtime_error("panne imprévue")));
                QCoreApplication::exit(0);
            });
            return;
        }
    }
}

// Every application the start creates gets the robot as soon as its event loop turns.
void startRobot() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            auto* timer = new QTimer(QCoreApplication::instance());
            QObject::connect(timer, &QTimer::timeout, [] {
                if (g_robot) tick();
            });
            timer->start(20);
        },
        Qt::QueuedConnection);
}

struct Workstation {
    QTemporaryDir dir;
    QString installIni, secret;
    Workstation() {
        qputenv("QOR_SYSTEM_CONFIG_DIR", QFile::encodeName(dir.filePath("sys")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("user")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
        installIni = dir.filePath("sys/admin.ini");
        secret = dir.filePath("sys/compte-base.secret");
        config::SettingsStore s(config::SettingsStore::SystemStorePath());
        s.OpenKey("\\SOFTWARE\\Kelvane\\QOR", true);
        s.WriteString("ADMIN2018", "");
        s.WriteString("INI_ADMIN_2018", installIni);
    }
    void install(const db::ConnectionParams& p) {
        config::IniFile ini(installIni);
        ini.WriteString("ADMIN2018", "SRV", p.host);
        ini.WriteString("ADMIN2018", "TMP", dir.filePath("transferts"));
        ini.WriteInteger("ADMIN2018", "PORT", static_cast<int>(p.port));
        ini.WriteString("ADMIN2018", "BASE", p.database);
        ini.WriteString("ADMIN2018", "COMPTE", p.user);
        ini.WriteString("ADMIN2018", "SECRET", secret);
        config::IniFile::OpenSecret(secret).WriteString("ADMIN2018", "MOT_DE_PASSE", p.password);
    }
};

// Runs the program's start and end once, as main does; the robot's notes.
Robot run(Robot robot) {
    static bool installed = false;
    if (!installed) {
        qAddPreRoutine(&startRobot);
        RegisterStateQueries();
        installed = true;
    }
    static int argc = 1;
    static char name[] = "torvane";
    static char* argv[] = {name, nullptr};
    g_robot = &robot;
    const int rc = RunProgram(argc, argv, Program(), {QStringLiteral("Administration"), QString()}, CreateMainWindow);
    g_robot = nullptr;
    EXPECT_EQ(rc, 0);
    return robot;
}

QString plain(QString text) { return text.replace(QLatin1Char('\r'), QLatin1Char('\n')); }

}  // namespace

TEST(ProgramStart, AnIncompleteInstallationSaysSoInFullWithoutAskingForAPerUserFile) {
    Workstation w;  // the installation ini names no server
    const Robot r = run({});
    EXPECT_FALSE(r.iniAsked);
    EXPECT_EQ(r.logins, 0);
    EXPECT_FALSE(r.mainWindow);
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_EQ(r.messages[0], "L'installation du module Administration est incomplète. Impossible de lancer cette application.");
    EXPECT_EQ(r.messages[1], "Veuillez procéder à l'initialisation de la base via l'utilitaire Mirelo.");
}

TEST(ProgramStart, UnreadableInstallationSettingsGetTorvanesOwnMessage) {
    Workstation w;
    w.install(qor::testing::TestDatabase::Instance().AppParams());
    // A password file others may read is refused while the settings are read.
    QFile::setPermissions(w.secret, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    const Robot r = run({});
    EXPECT_FALSE(r.mainWindow);
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages[0], plain("Paramétrage de la BDD !\rVérifiez les paramètres."));
}

TEST(ProgramStart, TheAdministratorLogsInAndTheMainWindowShowsTheWorkingDate) {
    setAdministrator("admin");
    sql("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE) VALUES (1, 2018)");
    sql("UPDATE CONSTANTES SET ANNEE_EXERCICE = 2018, EXERCICE = 'C', A_BASCULER = 'N', FORMAT_DATE = 'dd/mm/yyyy'");
    // A table left in MyISAM: the storage warning names Torvane's support centre, and the start goes on.
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("CREATE TABLE IF NOT EXISTS ZZ_RESTE_MYISAM (ID INT) ENGINE=MyISAM");
    Workstation w;
    w.install(qor::testing::TestDatabase::Instance().AppParams());
    Robot script;
    script.password = "admin";
    script.raiseOnMainWindow = true;
    const Robot r = run(script);
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("DROP TABLE IF EXISTS ZZ_RESTE_MYISAM");
    EXPECT_FALSE(r.iniAsked);
    EXPECT_EQ(r.logins, 1);
    // The login's title "Connexion à "Administration QOR"" shows whole in its title bar.
    EXPECT_GE(r.loginWidth, r.loginTitleWidth);
    ASSERT_TRUE(r.mainWindow);
    EXPECT_EQ(r.caption, "Administration QOR - version 18.0.2");
    EXPECT_EQ(r.userPanel, "TORVANE");
    EXPECT_EQ(r.yearPanel, "Exercice : 2018");
    // The 2018 year is over: the working date is its last day, as in the accounting programs.
    const QDate dateTravail = QDate::currentDate() < QDate(2018, 12, 31) ? QDate::currentDate() : QDate(2018, 12, 31);
    EXPECT_EQ(r.datePanel, dateTravail.toString("dd/MM/yyyy"));
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_EQ(r.messages[0], "La configuration MySQL pour le stockage des données est incorrecte. Veuillez contacter le SIRVO.");
    EXPECT_EQ(r.messages[1], "Une erreur imprévue est survenue. Consultez le journal de l'application et relevez le message "
                             "d'erreur correspondant pour le transmettre au SIRVO.");
}

TEST(ProgramStart, ACancelledLoginEndsTheProgramWithoutItsMainWindow) {
    setAdministrator("admin");
    Workstation w;
    w.install(qor::testing::TestDatabase::Instance().AppParams());
    const Robot r = run({});
    EXPECT_EQ(r.logins, 1);
    EXPECT_FALSE(r.mainWindow);
}
