// A file is written whole or not at all: on a full disk the writer says so, naming the file, and
// leaves nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/file/testing/full_disk.h"
#include "platform/file/whole_file.h"

using qor::file::FileWriteError;
using qor::file::WholeFile;
using qor::file::WriteWholeFile;
using qor::file::testing::FullDisk;

namespace {

// An unreadable or absent file gives the same empty array as an empty one, so a test that must
// tell them apart asks QFile::exists instead.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(WholeFile, WritesEveryPartAndLeavesNoTemporaryFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("extraction.xml"));
    // The empty middle part is skipped, so 3 + 4 bytes make the 7 expected.
    WriteWholeFile(path, {QByteArrayView("<a>"), QByteArrayView(), QByteArrayView("</a>")});
    EXPECT_EQ(readAll(path), QByteArray("<a></a>"));
    // QDir::Hidden brings dot files into the listing, so a temporary file left under a hidden name
    // would fail the comparison too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("extraction.xml")});
}

TEST(WholeFile, ReplacesAFileOnlyOnceWrittenAndKeepsItWhenNotCommitted) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.dbf"));
    WriteWholeFile(path, {QByteArrayView("old")});
    {
        // The inner scope ends without commit(), so the destructor cancels the writing before the
        // content is read back.
        WholeFile file(path);
        file.write(QByteArrayView("new, never committed"));
    }
    EXPECT_EQ(readAll(path), QByteArray("old"));
    WriteWholeFile(path, {QByteArrayView("new")});
    EXPECT_EQ(readAll(path), QByteArray("new"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(WholeFile, AFolderThatDoesNotExistCannotTakeTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("absent/x.pdf"));
    try {
        // The open inside WholeFile's constructor throws here, before any byte is written, which
        // is why the kind is CannotCreate and not CannotWrite.
        WriteWholeFile(path, {QByteArrayView("x")});
        FAIL() << "written into a folder that does not exist";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.kind(), FileWriteError::Kind::CannotCreate);
        EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(path))) << e.text().toStdString();
    }
    EXPECT_FALSE(QFile::exists(path));
}

// Small writes stay in the buffer until the commit; large ones reach the disk at once; a writer
// that writes the device itself (the PDF writer) is checked at the commit alike.
TEST(WholeFile, OnAFullDiskSaysSoNamingTheFileAndLeavesNothing) {
    FullDisk disk;
    if (!disk.ready()) GTEST_SKIP() << disk.reason().toStdString();
    struct Case {
        const char* name;
        qsizetype size;
        bool throughDevice;
    } cases[] = {
        {"small.xml", 100, false},
        {"large.dbf", 1 << 20, false},
        {"device.pdf", 3000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = disk.filePath(QString::fromLatin1(c.name));
        const QByteArray bytes(c.size, 'x');
        try {
            WholeFile file(path);
            // Writing through device() goes round the length check in write(), and the result is
            // ignored on purpose: commit() has to find the failure by itself.
            if (c.throughDevice)
                file.device().write(bytes);
            else
                file.write(bytes);
            // The 100 and 3000 byte cases are refused here, when the buffer is flushed; the 1 <<
            // 20 (1,048,576) byte case already throws from write(). Both end in the same handler,
            // so the expectations are shared.
            file.commit();
            FAIL() << "the full disk took the file";
        } catch (const FileWriteError& e) {
            EXPECT_TRUE(e.diskFull()) << e.text().toStdString();
            EXPECT_EQ(e.path(), path);
            EXPECT_EQ(e.text(), QStringLiteral("Espace disque insuffisant : le fichier « %1 » n'a pas pu être écrit.")
                                    .arg(QDir::toNativeSeparators(path)));
        }
        // Checked once the WholeFile is destroyed, so it covers the clean-up of both the failure
        // and the destructor.
        EXPECT_EQ(disk.leftFiles(), QStringList());
    }
}
