/*
 * Runs SettingsStore on a registry.ini in a temporary folder, checking results through the store
 * and, in places, through a plain IniFile on the same file, which shows the section a key path
 * turns into. The cases go from opening keys and reading values to sharing a file, deleting a
 * subtree and failing to write. The last test needs no fixture: it changes environment variables
 * of the process and removes them again.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/config/settings_store.h"

using qor::config::ConfigError;
using qor::config::IniFile;
using qor::config::SettingsStore;

namespace {

class SettingsStoreTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    // The fixture names the file without creating it, so a test starts from an empty store.
    QString file() const { return dir.filePath(QStringLiteral("registry.ini")); }
};

}  // namespace

TEST_F(SettingsStoreTest, AMissingKeyOpensOnlyWhenItMayBeCreated) {
    SettingsStore reg(file());
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\Kelvane\\QOR"), false));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\Kelvane\\QOR"), true));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("SOFTWARE\\Kelvane\\QOR"));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("INI_LEDRIN_2018")));
    // Read straight from the file: the key is there as an empty section, although no value has
    // been written.
    EXPECT_TRUE(IniFile(file()).SectionExists(QStringLiteral("SOFTWARE\\Kelvane\\QOR")));
}

TEST_F(SettingsStoreTest, ValuesAreStoredUnderTheKeyPathAsWritten) {
    SettingsStore reg(file());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\Kelvane\\QOR\\LEDRIN\\Comptabilité Générale"), true));
    reg.WriteString(QStringLiteral("Fichier ini"), QStringLiteral("/home/u/.config/qor/Ledrin.ini"));
    reg.CloseKey();

    SettingsStore other(file());
    // The trailing backslash is stripped before the lookup, so this opens the section created
    // above without it.
    ASSERT_TRUE(
        other.OpenKey(QStringLiteral("\\SOFTWARE\\Kelvane\\QOR\\LEDRIN\\Comptabilité Générale\\"), false));
    EXPECT_TRUE(other.ValueExists(QStringLiteral("Fichier ini")));
    EXPECT_EQ(other.ReadString(QStringLiteral("Fichier ini")),
              QStringLiteral("/home/u/.config/qor/Ledrin.ini"));
    EXPECT_EQ(
        IniFile(file()).ReadString(QStringLiteral("SOFTWARE\\Kelvane\\QOR\\LEDRIN\\Comptabilité Générale"),
                                   QStringLiteral("Fichier ini")),
        QStringLiteral("/home/u/.config/qor/Ledrin.ini"));
}

TEST_F(SettingsStoreTest, RelativePathsAndParentKeys) {
    SettingsStore reg(file());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\Kelvane\\QOR"), true));
    // No leading backslash, so the name is added to the open key.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("LEDRIN"), true));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("SOFTWARE\\Kelvane\\QOR\\LEDRIN"));
    reg.CloseKey();
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\SOFTWARE\\Kelvane")));  // parent of existing keys
    // "SOFTWARE" has no section of its own; it opens without creation because longer section names
    // begin with "SOFTWARE\".
    EXPECT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE"), false));
}

TEST_F(SettingsStoreTest, ReadIntegerRaisesOnAMissingOrNonIntegerValue) {
    SettingsStore reg(file());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\Kelvane\\QOR\\LEDRIN"), true));
    // The key is open, so the exception comes from the missing value and not from the check for an
    // open key.
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("SCREEN")), ConfigError);
    reg.WriteString(QStringLiteral("SCREEN"), QStringLiteral("écran 2"));
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("SCREEN")), ConfigError);
    reg.WriteInteger(QStringLiteral("SCREEN"), -1);
    // A negative number is a normal result, since failures are reported by exceptions.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("SCREEN")), -1);
}

TEST_F(SettingsStoreTest, WritesFromAnotherStoreOnTheSameFileAreNotLost) {
    SettingsStore a(file()), b(file());
    // Both stores open the key before either writes. Had b kept the contents it saw at that point,
    // writing y would have put back a file without x.
    ASSERT_TRUE(a.OpenKey(QStringLiteral("\\K"), true));
    ASSERT_TRUE(b.OpenKey(QStringLiteral("\\K"), true));
    a.WriteString(QStringLiteral("x"), QStringLiteral("1"));
    b.WriteString(QStringLiteral("y"), QStringLiteral("2"));
    EXPECT_EQ(a.ReadString(QStringLiteral("x")), QStringLiteral("1"));
    EXPECT_EQ(a.ReadString(QStringLiteral("y")), QStringLiteral("2"));
}

TEST_F(SettingsStoreTest, DeletingAKeyTakesItsSubKeysAndLeavesItsNeighbours) {
    SettingsStore reg(file());
    // "TempAutre" begins with the same letters as "Temp" without being under it. Every path starts
    // with a backslash, so the key left open by the previous round does not matter. Each key
    // stores its own path as its value, which identifies the survivors below.
    for (const char* k : {"\\S\\KLV\\Temp", "\\S\\KLV\\Temp\\Sous", "\\S\\KLV\\TempAutre", "\\S\\KLV"}) {
        ASSERT_TRUE(reg.OpenKey(QString::fromLatin1(k), true));
        reg.WriteString(QStringLiteral("v"), QString::fromLatin1(k));
    }
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\S\\KLV\\Temp\\Sous"), false));
    // Given in lower case, so the match on both the key and its sub-keys has to ignore case.
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("\\s\\klv\\temp")));
    EXPECT_TRUE(reg.CurrentPath().isEmpty());  // the open key was inside
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\S\\KLV\\Temp")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\S\\KLV\\Temp\\Sous")));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\S\\KLV\\TempAutre"), false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("v")), QStringLiteral("\\S\\KLV\\TempAutre"));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\S\\KLV"), false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("v")), QStringLiteral("\\S\\KLV"));
    // A lone backslash resolves to an empty name, which is refused before the file is loaded.
    EXPECT_FALSE(reg.DeleteKey(QStringLiteral("\\")));  // never the whole store
}

TEST_F(SettingsStoreTest, AStoreThatCannotBeWrittenFailsToCreateAndRefusesWrites) {
    // This plain file takes the place of the folder the store would need, so its registry.ini
    // cannot be created.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    SettingsStore reg(dir.filePath(QStringLiteral("plain/registry.ini")));
    // The ConfigError raised while adding the section is caught inside OpenKey() and becomes
    // false.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\Kelvane\\QOR"), true));
    EXPECT_THROW(reg.WriteString(QStringLiteral("x"), QStringLiteral("1")), ConfigError);  // no key open
}

TEST(SettingsLocations, FollowTheEnvironment) {
    qputenv("XDG_CONFIG_HOME", "/tmp/xdg-conf");
    qputenv("QOR_SYSTEM_CONFIG_DIR", "/tmp/qor-system");
    EXPECT_EQ(SettingsStore::UserStorePath(), QStringLiteral("/tmp/xdg-conf/qor/registry.ini"));
    EXPECT_EQ(SettingsStore::SystemStorePath(), QStringLiteral("/tmp/qor-system/registry.ini"));
    // The variables must be gone before the default locations can be tested, and later tests in
    // the process no longer see them.
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("QOR_SYSTEM_CONFIG_DIR");
    // Only the ending is compared because the home folder depends on the account running the test.
    EXPECT_TRUE(qor::config::userConfigDir().endsWith(QStringLiteral("/.config/qor")));
    EXPECT_EQ(qor::config::systemConfigDir(), QStringLiteral("/etc/qor"));
}
