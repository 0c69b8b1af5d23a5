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

namespace {

QFile::Permissions modeOf(const QString& path) { return QFileInfo(path).permissions(); }

const QFile::Permissions kOwnerFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
const QFile::Permissions kOwnerFolder = kOwnerFile | QFile::ExeOwner | QFile::ExeUser;

}  // namespace

TEST(LogFile, IsOwnerOnlyInAnOwnerOnlyFolder) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("state/qor"));  // parents are created too
    LogFile log(folder + QStringLiteral("/ledrin.log"), 300, 2);
    ASSERT_TRUE(log.Open());
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(log.Write(Level::Information, QStringLiteral("u"), QStringLiteral("entrée %1").arg(i), QString()));
    EXPECT_EQ(modeOf(folder), kOwnerFolder);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("state"))), kOwnerFolder);
    for (const char* name : {"ledrin.log", "ledrin.log.1", "ledrin.log.2"})
        EXPECT_EQ(modeOf(folder + QLatin1Char('/') + QLatin1String(name)), kOwnerFile) << name;
}

TEST(LogFile, TightensAFolderAndFilesFoundWithWiderModes) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("qor"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QFile::Permissions open = kOwnerFile | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther;
    for (const char* name : {"ledrin.log", "ledrin.log.1", "ledrin.log.2"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(200, 'x') + '\n');
        f.close();
        ASSERT_TRUE(f.setPermissions(open));
    }
    ASSERT_TRUE(QFile::setPermissions(folder, kOwnerFolder | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther | QFile::WriteOther));
    LogFile log(folder + QStringLiteral("/ledrin.log"), 300, 2);
    ASSERT_TRUE(log.Open());
    EXPECT_EQ(modeOf(folder), kOwnerFolder);
    for (const char* name : {"ledrin.log", "ledrin.log.1", "ledrin.log.2"})
        EXPECT_EQ(modeOf(folder + QLatin1Char('/') + QLatin1String(name)), kOwnerFile) << name;
    // A wide file put back under the log's name is tightened by the next write and by the rotation.
    ASSERT_TRUE(QFile::setPermissions(folder + QStringLiteral("/ledrin.log"), open));
    ASSERT_TRUE(log.Write(Level::Error, QStringLiteral("u"), QStringLiteral("suite"), QString()));
    EXPECT_EQ(modeOf(folder + QStringLiteral("/ledrin.log")), kOwnerFile);
    ASSERT_TRUE(QFile::setPermissions(folder + QStringLiteral("/ledrin.log"), open));
    ASSERT_TRUE(log.Write(Level::Error, QStringLiteral("u"), QString(200, QLatin1Char('y')), QString()));
    EXPECT_EQ(modeOf(folder + QStringLiteral("/ledrin.log.1")), kOwnerFile);
}

TEST(LogFile, NeverWritesThroughASymbolicLink) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("elsewhere.txt"));
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.close();
    ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("ledrin.log"))));
    LogFile log(dir.filePath(QStringLiteral("ledrin.log")));
    EXPECT_FALSE(log.Open());
    EXPECT_FALSE(log.Write(Level::Error, QStringLiteral("u"), QStringLiteral("détourné"), QString()));
    EXPECT_EQ(QFileInfo(target).size(), 0);
}
