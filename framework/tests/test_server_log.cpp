/*
 * Checks the cleaning of database messages, the log that appends tab-separated entries to a file,
 * and the helpers that test for and create folders. The log tests share a fixture that gives them
 * a temporary folder and replaces the message dialog by a scripted one, so messages can be counted
 * instead of shown. Entries go in through the log object and are read back from disk by a separate
 * reader. Activation decides whether an entry is written and when a new file name takes effect.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "framework/message_dialog.h"
#include "framework/server_log.h"

using namespace qor;

TEST(NettoyerMessageMySQL, RemovesTheDatabaseWrappingOfTriggerMessages) {
    // The opening and closing pieces are cut out and the text around them stays. In the second
    // case the closing piece goes together with its row number 12, which leaves "abc" and " y". A
    // message with no closing piece, or with no number after "row", is still cleaned.
    const std::pair<const char*, const char*> cases[] = {
        {"#HY000Incorrect integer value: '$*$Le compte est soldé$*$' for column 'F' at row 1",
         "Le compte est soldé"},
        {"#HY000Incorrect integer value: '$*$abc$*$' for column 'F' at row 12 y", "abc y"},
        {"avant #HY000Incorrect integer value: '$*$msg$*$' for column 'F' at row 7", "avant msg"},
        {"#HY000Incorrect integer value: '$*$sans fin", "sans fin"},
        {"#HY000Incorrect integer value: '$*$m$*$' for column 'F' at row ", "m"},
        // Without the first piece nothing changes, even with the second one.
        {"abc$*$' for column 'F' at row 12 y", "abc$*$' for column 'F' at row 12 y"},
        {"Duplicate entry '12' for key 'PRIMARY'", "Duplicate entry '12' for key 'PRIMARY'"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NettoyerMessageMySQL(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

namespace {

class ServerLogTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    ScriptedMessageDialog dialog;
    // Declared after the dialog it refers to. Members are destroyed in reverse order, so the scope
    // ends while the dialog still exists.
    ScopedMessageDialog installed{dialog};
    QString file(const QString& name = QStringLiteral("ledrin.log")) const { return dir.filePath(name); }
    // Reads through a new LogFile, so the tests see what reached the file and not what the log
    // object remembers.
    static QStringList lines(const QString& path) { return log::LogFile(path).ReadLines(); }
};

}  // namespace

TEST_F(ServerLogTest, EntriesCarryLevelUserCleanedTextAndDetail) {
    TServerLog log(file());
    log.SetActive(true);
    log.SetUser(QStringLiteral("dupont"));
    log.AddMsgUser(QStringLiteral("LEDR : Profil utilisateur = \"dupont\""), QString());
    log.AddMsgInfo(QStringLiteral("LEDR : Base connectée"), QString());
    log.AddMsgError(QStringLiteral("#HY000Incorrect integer value: '$*$Refusé$*$' for column 'F' at row 1"),
                    QStringLiteral("TdmMain.PoserFlag"));
    log.AddMsgSystem(QStringLiteral("s"), QString());
    log.AddMsgWarning(QStringLiteral("w"), QString());
    const QStringList l = lines(file());
    // ASSERT and not EXPECT, because the loop and the check after it index the entries up to 4.
    ASSERT_EQ(l.size(), 5);
    const char* levels[] = {"USER", "INFO", "ERROR", "SYSTEM", "WARNING"};
    for (int i = 0; i < 5; ++i) {
        // The fields are separated by tabs: the level is field 1 and the user field 2. Field 0 is
        // not checked.
        EXPECT_EQ(l[i].section(QLatin1Char('\t'), 1, 1), QLatin1String(levels[i]));
        EXPECT_EQ(l[i].section(QLatin1Char('\t'), 2, 2), QStringLiteral("dupont"));
    }
    // With no end index, section() returns everything from field 3 on, so cleaned text and detail
    // are compared together with the tab between them.
    EXPECT_EQ(l[2].section(QLatin1Char('\t'), 3), QStringLiteral("Refusé\tTdmMain.PoserFlag"));
    EXPECT_TRUE(dialog.Messages().empty());
}

TEST_F(ServerLogTest, NothingIsWrittenWhileInactive) {
    TServerLog log(file());
    EXPECT_FALSE(log.Active());
    log.AddMsgError(QStringLiteral("perdu"), QString());
    log.SetActive(false);  // already inactive: nothing
    EXPECT_FALSE(QFile::exists(file()));
    log.SetActive(true);
    log.SetActive(true);  // connects once
    log.AddMsgError(QStringLiteral("écrit"), QString());
    log.SetActive(false);
    log.AddMsgError(QStringLiteral("perdu aussi"), QString());
    // Of the three errors only the one sent between the two switches is in the file. The repeated
    // activation added no line of its own.
    EXPECT_EQ(lines(file()).size(), 1);
}

TEST_F(ServerLogTest, FileNameIsStoredWhileInactiveAndTakenAtTheNextConnection) {
    TServerLog log(file());
    log.SetFileName(file(QStringLiteral("autre.log")));
    // Storing a name while inactive must not create the file.
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("autre.log"))));
    log.SetActive(true);
    log.AddMsgInfo(QStringLiteral("a"), QString());
    EXPECT_EQ(lines(file(QStringLiteral("autre.log"))).size(), 1);
    log.SetFileName(file(QStringLiteral("troisieme.log")));  // while active: switches at once
    log.AddMsgInfo(QStringLiteral("b"), QString());
    EXPECT_EQ(lines(file(QStringLiteral("troisieme.log"))).size(), 1);
    // The first file still holds its single entry, so "b" went to the new file only.
    EXPECT_EQ(lines(file(QStringLiteral("autre.log"))).size(), 1);
}

TEST_F(ServerLogTest, ALogThatCannotBeOpenedShowsOneMessageAndTheProgramGoesOn) {
    // A plain file stands where the log path needs a folder, so "plain/ledrin.log" cannot be
    // opened whatever rights the test runs with.
    QFile plain(file(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    TServerLog log(file(QStringLiteral("plain/ledrin.log")));
    log.SetActive(true);
    EXPECT_FALSE(log.Active());
    ASSERT_EQ(dialog.Messages().size(), 1u);
    EXPECT_EQ(dialog.Last().text,
              QStringLiteral("Impossible d'établir la connexion avec l'objet Halvi.LogApp."));
    // After the failed opening the log is still inactive, so the entry is dropped without an
    // exception.
    EXPECT_NO_THROW(log.AddMsgError(QStringLiteral("x"), QString()));

    TServerLog good(file());
    good.SetActive(true);
    // A switch that fails while active leaves the old file in use, which is why the entry sent
    // next is found there.
    good.SetFileName(file(QStringLiteral("plain/autre.log")));
    EXPECT_EQ(dialog.Last().text, QStringLiteral("Impossible de modifier FileName"));
    good.AddMsgInfo(QStringLiteral("toujours écrit"), QString());
    EXPECT_EQ(lines(file()).size(), 1);
}

TEST_F(ServerLogTest, DefaultsAndTheProgramLogFile) {
    TServerLog log;
    EXPECT_FALSE(log.ShowOnInsert());
    EXPECT_TRUE(log.ShowOnError());
    EXPECT_TRUE(log.InsertFirst());
    EXPECT_FALSE(log.SaveOnQuit());
    // The name stays empty although LogFilePath() already gives a default place. The log is never
    // activated here, so only the path is examined.
    EXPECT_TRUE(log.FileName().isEmpty());
    EXPECT_TRUE(log.LogFilePath().endsWith(QStringLiteral("/qor/ledrin.log")));
}

TEST_F(ServerLogTest, Folders) {
    const QString deep = dir.filePath(QStringLiteral("a/b/c"));
    EXPECT_FALSE(DossierExiste(deep));
    EXPECT_TRUE(CreerDossier(deep));
    EXPECT_TRUE(DossierExiste(deep));
    // Creating a folder that already exists counts as success, so callers need not test first.
    EXPECT_TRUE(CreerDossier(deep));
    QFile plain(file(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A plain file is not taken for a folder, and no folder can be created beneath it.
    EXPECT_FALSE(DossierExiste(file(QStringLiteral("plain"))));
    EXPECT_FALSE(CreerDossier(file(QStringLiteral("plain/x"))));
}
