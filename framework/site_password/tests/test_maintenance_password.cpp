// The maintenance account's password comes only from its owner-only secret file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "framework/site_password/maintenance_password.h"

using namespace qor;

namespace {

const QByteArray kGood = "[MAINTENANCE]\nMOT_DE_PASSE=q7Vt-2xLp9Zr\n";

struct SecretCase {
    const char* name;
    QByteArray content;
    mode_t mode;
    const char* expected;
};

class MaintenancePasswordTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("maintenance.ini")); }

    void write(const QByteArray& content, mode_t mode) {
        QFile::remove(path());
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), mode), 0);
    }
};

TEST_F(MaintenancePasswordTest, ReadsOnlyAnOwnerOnlyFileWithAValue) {
    const SecretCase cases[] = {
        {"good file", kGood, 0600, "q7Vt-2xLp9Zr"},
        {"read-only for its owner", kGood, 0400, "q7Vt-2xLp9Zr"},
        {"names in any case, spaces", "[Maintenance]\nmot_de_passe =  q7Vt-2xLp9Zr \n", 0600, "q7Vt-2xLp9Zr"},
        {"readable by all", kGood, 0644, "ERREUR"},
        {"readable by the group", kGood, 0640, "ERREUR"},
        {"writable by the group", kGood, 0620, "ERREUR"},
        {"writable by others", kGood, 0602, "ERREUR"},
        {"empty value", "[MAINTENANCE]\nMOT_DE_PASSE=\n", 0600, "ERREUR"},
        {"blank value", "[MAINTENANCE]\nMOT_DE_PASSE=   \n", 0600, "ERREUR"},
        {"key missing", "[MAINTENANCE]\nCOMPTE=KlvInst\n", 0600, "ERREUR"},
        {"other section", "[LEDRIN2018]\nMOT_DE_PASSE=q7Vt-2xLp9Zr\n", 0600, "ERREUR"},
        {"empty file", "", 0600, "ERREUR"},
    };
    for (const auto& c : cases) {
        write(c.content, c.mode);
        QString reason = QStringLiteral("stale");
        const QString got = LireMotDePasseMaintenance(path(), reason);
        EXPECT_EQ(got, QString::fromLatin1(c.expected)) << c.name;
        EXPECT_EQ(LireMotDePasseMaintenance(path()), got) << c.name;
        if (got == QStringLiteral("ERREUR")) {
            EXPECT_FALSE(reason.isEmpty()) << c.name;
            EXPECT_FALSE(reason.contains(QStringLiteral("q7Vt"))) << c.name << ": " << reason.toStdString();
        } else {
            EXPECT_TRUE(reason.isEmpty()) << c.name;
        }
    }
}

TEST_F(MaintenancePasswordTest, MissingFileOrPathGivesErreur) {
    QString reason;
    EXPECT_EQ(LireMotDePasseMaintenance(path(), reason), QStringLiteral("ERREUR"));
    EXPECT_TRUE(reason.contains(path()));
    EXPECT_EQ(LireMotDePasseMaintenance(QString()), QStringLiteral("ERREUR"));
    EXPECT_EQ(LireMotDePasseMaintenance(dir.path()), QStringLiteral("ERREUR"));  // a folder
}

TEST_F(MaintenancePasswordTest, RefusedFileIsLeftAsItWas) {
    // Quietly narrowing the permissions would hide that the secret was exposed: the file stays as found.
    write(kGood, 0644);
    ASSERT_EQ(LireMotDePasseMaintenance(path()), QStringLiteral("ERREUR"));
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), kGood);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

}  // namespace
