// The ledrin executable itself: single instance per session and the orderly end.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "db/testing/test_database.h"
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
    void install() {
        const auto p = qor::testing::TestDatabase::Instance().AppParams();
        auto c = qor::testing::TestDatabase::Instance().ConnectApp();
        c->Execute("DELETE FROM CONSTANTES");
        c->Execute("INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, ANNEE_EXERCICE) VALUES (1, 'E', 2018)");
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
        return p.exitCode();
    }
};

}  // namespace

TEST(LedrinStart, ASecondStartEndsSilently) {
    Session s;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(s.dir.filePath("run")));
    qor::TInstanceController first("LedrinMySQL");
    ASSERT_TRUE(first.IsFirstInstance());
    QByteArray out;
    EXPECT_EQ(s.run(&out), 0);
    EXPECT_TRUE(out.isEmpty()) << out.toStdString();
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
