#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/log/log_file.h"

using qor::log::Level;
using qor::log::LogFile;

TEST(LogFile, OneLinePerEntryWithTimeLevelUserTextAndDetail) {
    QTemporaryDir dir;
    LogFile log(dir.filePath(QStringLiteral("ledrin.log")));
    ASSERT_TRUE(log.Open());
    ASSERT_TRUE(log.Write(Level::Error, QStringLiteral("dupont"),
                          QStringLiteral("LEDR : ligne 1\r\nligne\t2"), QStringLiteral("TdmMain.PoserFlag")));
    ASSERT_TRUE(log.Write(Level::Information, QString(), QStringLiteral("LEDR : Base connectée"), QString()));
    const QStringList lines = log.ReadLines();
    ASSERT_EQ(lines.size(), 2);
    const QStringList f = lines[0].split(QLatin1Char('\t'));
    ASSERT_EQ(f.size(), 5);
    EXPECT_TRUE(QDateTime::fromString(f[0], QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).isValid())
        << f[0].toStdString();
    EXPECT_EQ(f[1], QStringLiteral("ERROR"));
    EXPECT_EQ(f[2], QStringLiteral("dupont"));
    EXPECT_EQ(f[3], QStringLiteral("LEDR : ligne 1\\r\\nligne\\t2"));
    EXPECT_EQ(f[4], QStringLiteral("TdmMain.PoserFlag"));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("INFO\t\tLEDR : Base connectée\t")));
}

TEST(LogFile, LevelNames) {
    const std::pair<Level, const char*> cases[] = {{Level::User, "USER"},
                                                   {Level::Information, "INFO"},
                                                   {Level::Error, "ERROR"},
                                                   {Level::System, "SYSTEM"},
                                                   {Level::Warning, "WARNING"}};
    for (const auto& [level, name] : cases) EXPECT_EQ(qor::log::levelName(level), QLatin1String(name));
}

TEST(LogFile, RotatesBySizeAndKeepsABoundedNumberOfFiles) {
    QTemporaryDir dir;
    LogFile log(dir.filePath(QStringLiteral("ledrin.log")), 300, 2);
    ASSERT_TRUE(log.Open());
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(log.Write(Level::Information, QStringLiteral("u"), QStringLiteral("entrée %1").arg(i),
                              QString()));
    const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{QStringLiteral("ledrin.log"), QStringLiteral("ledrin.log.1"),
                                  QStringLiteral("ledrin.log.2")}));
    EXPECT_LE(QFileInfo(dir.filePath(QStringLiteral("ledrin.log"))).size(), 300);
    EXPECT_TRUE(log.ReadLines().last().contains(QStringLiteral("entrée 39")));
}

TEST(LogFile, AnUnusableFolderNeverStopsTheProgram) {
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    LogFile log(dir.filePath(QStringLiteral("plain/ledrin.log")));
    EXPECT_FALSE(log.Open());
    EXPECT_FALSE(log.Write(Level::Error, QStringLiteral("u"), QStringLiteral("perdu"), QString()));
    LogFile neverOpened(dir.filePath(QStringLiteral("x.log")));
    EXPECT_FALSE(neverOpened.Write(Level::Error, QStringLiteral("u"), QStringLiteral("perdu"), QString()));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.log"))));
}

TEST(LogFile, RegisteredSecretsNeverReachTheFile) {
    QTemporaryDir dir;
    LogFile log(dir.filePath(QStringLiteral("ledrin.log")));
    ASSERT_TRUE(log.Open());
    qor::log::registerSecret(QStringLiteral("Pa55-wörd"));
    log.Write(Level::Error, QStringLiteral("u"), QStringLiteral("connexion avec Pa55-wörd refusée"),
              QStringLiteral("mdp=Pa55-wörd"));
    const QString line = log.ReadLines().value(0);
    EXPECT_FALSE(line.contains(QStringLiteral("Pa55")));
    EXPECT_TRUE(line.contains(QStringLiteral("connexion avec **** refusée")));
}

TEST(LogFile, RelativeNamesLiveInTheStateFolder) {
    qputenv("XDG_STATE_HOME", "/tmp/xdg-state");
    EXPECT_EQ(LogFile(QStringLiteral("ledrin.log")).FilePath(),
              QStringLiteral("/tmp/xdg-state/qor/ledrin.log"));
    qunsetenv("XDG_STATE_HOME");
    EXPECT_TRUE(qor::log::stateDir().endsWith(QStringLiteral("/.local/state/qor")));
}
