// Files that go together are put in place together or not at all: after a failure the folder holds
// the previous files as they were, and nothing of the set.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/file/testing/full_disk.h"
#include "platform/file/whole_file_set.h"

using qor::file::FileWriteError;
using qor::file::WholeFileSet;
using qor::file::WriteWholeFile;
using qor::file::testing::FullDisk;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

// A set replacing one file and adding another: both in place, the previous content gone, no hidden
// file left.
TEST(WholeFileSet, PutsEveryFileInPlace) {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("FACTURES.DBF")), b = dir.filePath(QStringLiteral("ENTETE.DBF"));
    WriteWholeFile(a, {QByteArrayView("old a")});
    WholeFileSet set;
    set.write(a, {QByteArrayView("new a")});
    WriteWholeFile(set.add(b), {QByteArrayView("new "), QByteArrayView("b")});
    EXPECT_EQ(readAll(a), QByteArray("old a"));  // nothing in place before the commit
    set.commit();
    EXPECT_EQ(readAll(a), QByteArray("new a"));
    EXPECT_EQ(readAll(b), QByteArray("new b"));
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("ENTETE.DBF"), QStringLiteral("FACTURES.DBF")}));
}

// The second file cannot take its place once the first has: the first gets its previous content back
// (or goes, when it replaced nothing); a set not committed, or with a file never written, leaves nothing.
TEST(WholeFileSet, AFailureLeavesThePreviousFilesAsTheyWere) {
    struct Case {
        const char* name;
        bool firstExisted;
        bool commit;       // false: the set is dropped without commit
        bool writeSecond;  // false: the caller's writer never wrote the second file
        bool failSecond;   // the second file taken away just before it is put in place
    } cases[] = {
        {"second fails, first replaced", true, true, true, true},
        {"second fails, first new", false, true, true, true},
        {"second never written", true, true, false, false},
        {"second target a folder", true, true, true, false},
        {"never committed", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("FACTURES.DBF")), b = dir.filePath(QStringLiteral("ENTETE.DBF"));
        const bool dossier = QLatin1String(c.name) == QLatin1String("second target a folder");
        if (c.firstExisted) WriteWholeFile(a, {QByteArrayView("old a")});
        if (dossier)
            ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("ENTETE.DBF/x")));
        else
            WriteWholeFile(b, {QByteArrayView("old b")});
        const QStringList avant = entries(dir.path());
        {
            WholeFileSet set;
            set.write(a, {QByteArrayView("new a")});
            const QString tb = set.add(b);
            if (c.writeSecond) WriteWholeFile(tb, {QByteArrayView("new b")});
            set.setBeforeEach([&](int i) {
                if (i == 1 && c.failSecond) QFile::remove(tb);
            });
            if (c.commit) {
                try {
                    set.commit();
                    FAIL() << "the set went in place";
                } catch (const FileWriteError& e) {
                    EXPECT_EQ(e.kind(), FileWriteError::Kind::CannotWrite);
                    EXPECT_EQ(e.path(), b);
                }
            }
        }
        EXPECT_EQ(readAll(a), c.firstExisted ? QByteArray("old a") : QByteArray("<absent>"));
        if (!dossier) {
            EXPECT_EQ(readAll(b), QByteArray("old b"));
        }
        EXPECT_EQ(entries(dir.path()), avant);
        EXPECT_EQ(QFileInfo(b).isDir(), dossier);
    }
}

// The disk fills up while the second file is written: neither file is replaced, nothing is left, and
// the error says the disk is full naming that file.
TEST(WholeFileSet, OnAFullDiskNothingIsReplaced) {
    FullDisk disk(3 * 4096);
    if (!disk.ready()) GTEST_SKIP() << disk.reason().toStdString();
    const QString a = disk.filePath(QStringLiteral("FACTURES.DBF")), b = disk.filePath(QStringLiteral("ENTETE.DBF"));
    WriteWholeFile(a, {QByteArrayView("old a")});
    WriteWholeFile(b, {QByteArrayView("old b")});
    const QStringList avant = disk.leftFiles();
    try {
        WholeFileSet set;
        set.write(a, {QByteArrayView("new a")});
        set.write(b, {QByteArrayView(QByteArray(64 * 1024, 'b'))});
        set.commit();
        FAIL() << "the full disk took the set";
    } catch (const FileWriteError& e) {
        EXPECT_TRUE(e.diskFull()) << e.text().toStdString();
        EXPECT_TRUE(e.path().contains(QStringLiteral("ENTETE.DBF"))) << e.path().toStdString();
    }
    EXPECT_EQ(readAll(a), QByteArray("old a"));
    EXPECT_EQ(readAll(b), QByteArray("old b"));
    EXPECT_EQ(disk.leftFiles(), avant);
}
