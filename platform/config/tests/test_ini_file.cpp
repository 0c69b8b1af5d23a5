/*
 * Checks IniFile against real files in a temporary folder. Tests plant raw bytes with writeRaw()
 * or let IniFile create the file, act through the class, then compare the bytes on disk, the
 * values read back or the permission bits. Comparing bytes pins the layout of the file itself,
 * which a mere round trip through the class would not show.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/config/ini_file.h"

using qor::config::ConfigError;
using qor::config::IniFile;

namespace {

// A file that cannot be opened reads as empty, so a missing file fails a comparison with non-empty
// bytes instead of raising an error.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it; a failed assertion leaves this helper but not the
// calling test. The QFile closes on return, so the bytes are in the file before the test goes on.
void writeRaw(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // The mask drops the file type bits, leaving a number that compares directly with 0640 or
    // 0600.
    return st.st_mode & 0777;
}

class IniFileTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so each one starts with its own empty folder,
    // removed when the fixture is destroyed.
    QTemporaryDir dir;
    QString path(const QString& name = QStringLiteral("Ledrin.ini")) const { return dir.filePath(name); }
};

}  // namespace

TEST_F(IniFileTest, SectionNamesWithBackslashesAreKeptVerbatim) {
    IniFile ini(path());
    ini.WriteString(QStringLiteral("QOR\\USER"), QStringLiteral("USER"), QStringLiteral("dupont"));
    EXPECT_EQ(readAll(path()), QByteArray("[QOR\\USER]\nUSER=dupont\n"));

    // A second object loads the file from disk, so these checks do not rest on what the first one
    // holds in memory.
    const IniFile again(path());
    EXPECT_EQ(again.Sections(), QStringList{QStringLiteral("QOR\\USER")});
    EXPECT_EQ(again.ReadString(QStringLiteral("QOR\\USER"), QStringLiteral("USER")),
              QStringLiteral("dupont"));
}

TEST_F(IniFileTest, LookupIgnoresCaseButKeepsTheWrittenSpelling) {
    writeRaw(path(), "[LEDRIN2018]\nSRV=serveur.agence\nTmp = /srv/transferts \n");
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("ledrin2018"), QStringLiteral("srv")),
              QStringLiteral("serveur.agence"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("LEDRIN2018"), QStringLiteral("TMP")),
              QStringLiteral("/srv/transferts"));
    ini.WriteString(QStringLiteral("ledrin2018"), QStringLiteral("srv"), QStringLiteral("autre"));
    // The write named "srv", yet the file keeps "SRV". The Tmp line was not written to, so it
    // keeps its blanks even though its value reads without them.
    EXPECT_EQ(readAll(path()), QByteArray("[LEDRIN2018]\nSRV=autre\nTmp = /srv/transferts \n"));
}

TEST_F(IniFileTest, CommentsAndOtherSectionsSurviveARewrite) {
    writeRaw(path(), "; écrit par l'installation\n[A]\nx=1\n\n[B]\n# note\ny=2\n");
    IniFile ini(path());
    ini.WriteString(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("3"));
    // The new key lands right after "x=1", before the blank line that separates the sections, not
    // after it.
    EXPECT_EQ(readAll(path()), QByteArray("; écrit par l'installation\n[A]\nx=1\nz=3\n\n[B]\n# note\ny=2\n"));
}

TEST_F(IniFileTest, ValuesRoundTripIncludingBlanksQuotesAndUtf8) {
    // Each value could be damaged by a naive reader: outer blanks by trimming, quotes by
    // unquoting, "a=b;c" by splitting at "=" or cutting at ";", and the empty string by being
    // taken for a missing key.
    const QStringList values = {
        QStringLiteral(" avec blancs "),           QStringLiteral("\"entre guillemets\""),
        QStringLiteral("Comptabilité Générale"),   QStringLiteral("a=b;c"),
        QStringLiteral("C:\\Windows\\Ledrin.ini"), QString()};
    {
        IniFile ini(path());
        for (int i = 0; i < values.size(); ++i)
            ini.WriteString(QStringLiteral("S"), QStringLiteral("k%1").arg(i), values[i]);
    }
    // The writer has gone out of scope, so the values come from the file.
    const IniFile ini(path());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k%1").arg(i)), values[i]) << i;
}

TEST_F(IniFileTest, ReadIntegerFallsBackToTheDefault) {
    // The defaults differ from the stored numbers, so a default cannot pass for a value that was
    // read: "douze" must give 7, while "-1" is an ordinary integer and not a sign of failure.
    writeRaw(path(), "[S]\nn=42\nbad=douze\nneg=-1\n");
    const IniFile ini(path());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("n"), 0), 42);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("neg"), 0), -1);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("bad"), 7), 7);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("absent"), 9), 9);
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("absent")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("T")));
}

TEST_F(IniFileTest, NamesAndValuesTheFormatCannotHoldAreRefusedAndNothingIsLost) {
    writeRaw(path(), "[S]\nk=v\n");
    IniFile ini(path());
    struct Case {
        QString section, key, value;
    };
    // Written out, a line break would start a new line, "a=b" would read back as key "a", and
    // "S]x" would close its header early. The empty section name is the one that marks lines
    // before the first header.
    const Case cases[] = {
        {QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("deux\nlignes")},
        {QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("retour\rchariot")},
        {QStringLiteral("S"), QStringLiteral("a=b"), QStringLiteral("v")},
        {QStringLiteral("S"), QString(), QStringLiteral("v")},
        {QStringLiteral("S]x"), QStringLiteral("k"), QStringLiteral("v")},
        {QString(), QStringLiteral("k"), QStringLiteral("v")},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), ConfigError) << c.key.toStdString();
    }
    // The disk and then the object are checked, because a refused write must change neither.
    EXPECT_EQ(readAll(path()), QByteArray("[S]\nk=v\n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("v"));
}

TEST_F(IniFileTest, SavingReplacesTheFileAtomicallyAndKeepsItsPermissions) {
    writeRaw(path(), "[S]\nk=v\n");
    ::chmod(QFile::encodeName(path()).constData(), 0640);
    // 0640 is neither the 0600 of a secret file nor the common 0644, so a replacement file that
    // kept its own mode would show up here.
    IniFile ini(path());
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("w"));
    EXPECT_EQ(modeOf(path()), 0640u);
    // The listing has a single entry, so the temporary file has not been left beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Ledrin.ini")});
}

TEST_F(IniFileTest, AFileThatCannotBeWrittenRaisesAClearError) {
    // A plain file where a folder is needed makes the write fail whatever the user's rights, even
    // for root, which permission bits would not stop.
    const QString blocked = dir.filePath(QStringLiteral("fichier"));
    writeRaw(blocked, "x");
    // Construction succeeds because a missing file counts as empty; the error comes with the first
    // write.
    IniFile ini(blocked + QStringLiteral("/sous/Ledrin.ini"));  // a folder under a plain file
    try {
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        FAIL() << "no error";
    } catch (const ConfigError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("sous"))) << e.what();
    }
}

TEST_F(IniFileTest, DeleteKeyAndEraseSection) {
    writeRaw(path(), "[A]\nx=1\ny=2\n[B]\nz=3\n");
    IniFile ini(path());
    // Both names are given in the other case, so deleting must match as loosely as reading does.
    // Erasing "b" takes its header along with its keys.
    ini.DeleteKey(QStringLiteral("a"), QStringLiteral("X"));
    ini.EraseSection(QStringLiteral("b"));
    EXPECT_EQ(readAll(path()), QByteArray("[A]\ny=2\n"));
}

TEST_F(IniFileTest, ASecretFileIsCreatedForItsOwnerOnly) {
    IniFile secret = IniFile::OpenSecret(path(QStringLiteral("compte.ini")));
    secret.WriteString(QStringLiteral("BDD"), QStringLiteral("MOTDEPASSE"), QStringLiteral("s3cret"));
    EXPECT_EQ(modeOf(path(QStringLiteral("compte.ini"))), 0600u);
    // Opening the file again as a secret also proves that what was just written passes the
    // permission check.
    EXPECT_EQ(IniFile::OpenSecret(path(QStringLiteral("compte.ini")))
                  .ReadString(QStringLiteral("BDD"), QStringLiteral("MOTDEPASSE")),
              QStringLiteral("s3cret"));
}

TEST_F(IniFileTest, ASecretFileOthersCanReadIsRefused) {
    // Each mode opens the file to someone besides its owner: 0640 lets the group read, 0604 lets
    // others read, 0620 lets the group write, and 0644 lets both read.
    for (mode_t mode : {0644u, 0640u, 0604u, 0620u}) {
        writeRaw(path(QStringLiteral("compte.ini")), "[BDD]\nMOTDEPASSE=s3cret\n");
        ::chmod(QFile::encodeName(path(QStringLiteral("compte.ini"))).constData(), mode);
        try {
            IniFile::OpenSecret(path(QStringLiteral("compte.ini")));
            FAIL() << "accepted mode " << std::oct << mode;
        } catch (const ConfigError& e) {
            // The message has to name the remedy, yet must not carry the file's contents into a
            // log or a dialog.
            EXPECT_TRUE(e.text().contains(QStringLiteral("chmod 600"))) << e.what();
            EXPECT_FALSE(e.text().contains(QStringLiteral("s3cret")));
        }
    }
}
