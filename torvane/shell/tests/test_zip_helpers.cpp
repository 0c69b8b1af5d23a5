// The wizards' zip helpers: the first archive matching a mask, nothing deleted without one, and a
// zip checked by an independent tool.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "torvane/shell/zip_helpers.h"

using namespace qor::torvane;

namespace {

// A failed ASSERT leaves only this helper, not the calling test.
void write(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be opened reads as empty, so comparisons with expected content fail instead
// of crashing.
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(ZipHelpers, ZipperArchivesThenDeletesAndDezipperRestoresOverTheOldFiles) {
    QTemporaryDir dir;
    QDir d(dir.path());
    d.mkpath("travail");
    d.mkpath("zip");
    d.mkpath("cible");
    write(d.filePath("travail/CREANCES_EXP.dbf"), QByteArray(5000, 'x'));
    write(d.filePath("travail/numero.DBF"), "42");
    // The names are the files to archive, and they are deleted from the work folder afterwards.
    EXPECT_EQ(Zipper(d.filePath("travail"), d.filePath("zip"), {"CREANCES_EXP.dbf", "numero.DBF"}, "EXPORT_0750001A.zip"),
              1);
    EXPECT_FALSE(QFile::exists(d.filePath("travail/CREANCES_EXP.dbf")));
    // unzip -t checks the archive without extracting it and exits with 0 when it is sound; the
    // tool must be installed where the tests run.
    EXPECT_EQ(QProcess::execute("unzip", {"-tqq", d.filePath("zip/EXPORT_0750001A.zip")}), 0);

    write(d.filePath("cible/numero.DBF"), "ancien");
    write(d.filePath("cible/autre.txt"), "garde");
    // The list names only numero.DBF, yet CREANCES_EXP.dbf is restored too: the whole archive is
    // extracted. autre.txt, neither listed nor archived, must survive.
    EXPECT_TRUE(Dezipper(d.filePath("cible"), d.filePath("zip"), {"numero.DBF"}, "EXPORT_*.zip"));
    EXPECT_EQ(read(d.filePath("cible/numero.DBF")), "42");
    EXPECT_EQ(read(d.filePath("cible/CREANCES_EXP.dbf")).size(), 5000);
    EXPECT_EQ(read(d.filePath("cible/autre.txt")), "garde");
}

TEST(ZipHelpers, DezipperWithoutAMatchingArchiveDeletesNothing) {
    QTemporaryDir dir;
    QDir d(dir.path());
    write(d.filePath("numero.DBF"), "42");
    // The listed file exists and no archive matches the mask, so the search has to come before any
    // deletion.
    EXPECT_FALSE(Dezipper(dir.path(), dir.path(), {"numero.DBF"}, "EXPORT_*.zip"));
    EXPECT_TRUE(QFile::exists(d.filePath("numero.DBF")));
}
