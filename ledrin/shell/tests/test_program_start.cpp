// The ledrin executable itself: single instance per session and the orderly end.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "db/testing/test_database.h"
#include "db/year_database.h"
#include "platform/db/statement.h"
#include "framework/instance_controller.h"
#include "platform/config/ini_file.h"
#include "platform/config/settings_store.h"

namespace {

struct Session {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    Session() {
        env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
        env.insert("XDG_STATE_HOME", dir.filePath("state"));
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("QOR_SYSTEM_CONFIG_DIR", dir.filePath("sys"));
        env.insert("TMPDIR", dir.filePath("tmp"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        for (const char* d : {"run", "state", "config", "sys", "tmp"}) QDir().mkpath(dir.filePath(d));
    }
    // Installation settings pointing at the test base, and a per-user ini already chosen.
    // `base` empty: the test binary's own base, its year settings replaced by the minimum a start needs.
    void install(const QString& base = QString()) {
        auto p = qor::testing::TestDatabase::Instance().AppParams();
        if (base.isEmpty()) {
            auto c = qor::testing::TestDatabase::Instance().ConnectApp();
            c->Execute("DELETE FROM CONSTANTES");
            c->Execute("INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, ANNEE_EXERCICE) VALUES (1, 'E', 2018)");
        } else {
            p.database = base;
        }
        qputenv("QOR_SYSTEM_CONFIG_DIR", QFile::encodeName(dir.filePath("sys")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        qor::config::SettingsStore sys(qor::config::SettingsStore::SystemStorePath());
        sys.OpenKey("\\SOFTWARE\\Kelvane\\QOR", true);
        sys.WriteString("INI_LEDRIN_2018", dir.filePath("sys/ledrin.ini"));
        qor::config::IniFile ini(dir.filePath("sys/ledrin.ini"));
        ini.WriteString("LEDRIN2018", "SRV", "127.0.0.1");
        ini.WriteString("LEDRIN2018", "TMP", dir.filePath("transferts"));
        ini.WriteInteger("LEDRIN2018", "PORT", static_cast<int>(p.port));
        ini.WriteString("LEDRIN2018", "BASE", p.database);
        ini.WriteString("LEDRIN2018", "SECRET", dir.filePath("sys/secret.ini"));
        qor::config::IniFile::OpenSecret(dir.filePath("sys/secret.ini")).WriteString("LEDRIN2018", "MOT_DE_PASSE", p.password);
        qor::config::SettingsStore user(qor::config::SettingsStore::UserStorePath());
        user.OpenKey("\\SOFTWARE\\Kelvane\\QOR\\LEDRIN\\Comptabilité Générale", true);
        user.WriteString("Fichier ini", dir.filePath("config/Ledrin.ini"));
    }
    int run(QByteArray* output) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(qEnvironmentVariable("QOR_BINARY_DIR") + "/ledrin/ledrin", {});
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        *output = p.readAll();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }
    // The start played by the test driver: login as `login` ("name/password"), the first
    // establishment offered, every message answered.
    void playUser(const QString& login) {
        env.insert("LD_PRELOAD", qEnvironmentVariable("QOR_BINARY_DIR") + "/ledrin/shell/libqor_start_driver_testing.so");
        env.insert("QOR_DRIVER_LOGIN", login);
    }
};

// The demonstration base on a previous year, where the first choice moves the user counter.
QString previousYearDemoBase(const QString& suffix) {
    auto& tdb = qor::testing::TestDatabase::Instance();
    const QString base = tdb.CreateExtraDatabase(suffix, qor::schema::CreateOptions{true});
    auto admin = tdb.ConnectAdmin();
    admin->Execute(QStringLiteral("USE `%1`").arg(base));
    admin->Execute("UPDATE CONSTANTES SET EXERCICE = 'A'");
    return base;
}

}  // namespace

// A second start in the same session says in a window why it does not open, and ends: no log line, no
// work folder, nothing of the running one's taken.
TEST(LedrinStart, ASecondStartSaysWhyInAWindowAndEnds) {
    Session s;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(s.dir.filePath("run")));
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);  // the running one's listener needs an event loop
    qor::TInstanceController first("LedrinMySQL");
    ASSERT_TRUE(first.IsFirstInstance());
    bool broughtForward = false;
    first.ListenForOtherStarts([&] { broughtForward = true; });
    s.playUser(QString());
    QByteArray out;
    EXPECT_EQ(s.run(&out), 0);
    EXPECT_TRUE(out.contains("MESSAGE Le programme « Comptabilité Générale » est déjà ouvert dans cette session"))
        << out.toStdString();
    for (int i = 0; i < 50 && !broughtForward; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(broughtForward);  // the running one was told to come to the front
    EXPECT_TRUE(QDir(s.dir.filePath("state")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));  // no log line
    EXPECT_TRUE(QDir(s.dir.filePath("tmp")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

TEST(LedrinStart, AfterTheEndANewStartWorksAndTheWorkFoldersAreGone) {
    Session s;
    s.install();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(s.dir.filePath("run")));
    const QString work = s.dir.filePath(QStringLiteral("tmp/qor-%1/LEDRIN2018").arg(::getuid()));
    for (int i = 0; i < 2; ++i) {
        // The program connects and waits at the login; the end of the session then ends it in order.
        QProcess p;
        p.setProcessEnvironment(s.env);
        p.start(qEnvironmentVariable("QOR_BINARY_DIR") + "/ledrin/ledrin", {});
        ASSERT_TRUE(p.waitForStarted());
        bool running = false;
        for (int wait = 0; wait < 200 && !running; ++wait) {
            QThread::msleep(50);
            qor::TInstanceController probe("LedrinMySQL");
            running = !probe.IsFirstInstance() && QDir(work).exists();
        }
        ASSERT_TRUE(running) << p.readAll().toStdString();
        p.terminate();
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_FALSE(QDir(work).exists());
        qor::TInstanceController probe("LedrinMySQL");
        EXPECT_TRUE(probe.IsFirstInstance());  // released at the end
    }
}

// Whatever fails once the user is logged in ends the program as a quit would: the message, the
// identifiers purged, the work folders removed, and a normal exit, never an abort.
TEST(LedrinStart, AFailureOfTheFirstEstablishmentChoiceEndsTheProgramInOrder) {
    Session s;
    const QString base = previousYearDemoBase(QStringLiteral("choixko"));
    s.install(base);
    s.playUser(QStringLiteral("ADMIN/admin"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(s.dir.filePath("run")));
    {
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
        admin->Execute(QStringLiteral("USE `%1`").arg(base));
        admin->Execute("INSERT INTO gen_identifiant (ID) VALUES (NULL), (NULL), (NULL)");
        // The counter of users cannot be moved: the database refuses every change of an establishment.
        admin->Execute("CREATE TRIGGER panne_compteur BEFORE UPDATE ON ETABLISSEMENTS FOR EACH ROW "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Panne du compteur'");
    }
    QByteArray out;
    const int rc = s.run(&out);
    const QString text = QString::fromUtf8(out);
    EXPECT_EQ(rc, 0) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("DIALOG frmSelectEtab"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("MESSAGE Panne du compteur"))) << text.toStdString();
    EXPECT_FALSE(QDir(s.dir.filePath(QStringLiteral("tmp/qor-%1/LEDRIN2018").arg(::getuid()))).exists());
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute(QStringLiteral("USE `%1`").arg(base));
    EXPECT_EQ(qor::db::ScalarInteger(*admin, "SELECT COUNT(*) FROM gen_identifiant"), 1);  // purged to the last
    qor::TInstanceController probe("LedrinMySQL");
    EXPECT_TRUE(probe.IsFirstInstance());
}

// The splash never hides a dialog: it is gone before the login and the establishment choice show.
TEST(LedrinStart, NoDialogShowsUnderTheSplash) {
    Session s;
    s.install(previousYearDemoBase(QStringLiteral("splash")));
    s.playUser(QStringLiteral("ADMIN/admin"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(s.dir.filePath("run")));
    QProcess p;
    p.setProcessEnvironment(s.env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(qEnvironmentVariable("QOR_BINARY_DIR") + "/ledrin/ledrin", {});
    ASSERT_TRUE(p.waitForStarted());
    QString text;
    for (int wait = 0; wait < 400 && !text.contains(QStringLiteral("DIALOG frmSelectEtab")); ++wait) {
        p.waitForReadyRead(50);
        text += QString::fromUtf8(p.readAll());
    }
    p.terminate();
    p.waitForFinished(20000);
    text += QString::fromUtf8(p.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("DIALOG frmConnexion splash=0"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("DIALOG frmSelectEtab splash=0"))) << text.toStdString();
}
