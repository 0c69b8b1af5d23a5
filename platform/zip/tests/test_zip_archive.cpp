// Zip archives: ours pass `unzip -t`, are rewritten in place keeping what was not changed,
// round-trip encrypted, and an archive whose entry names lead out of the folder writes nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/zip/zip_archive.h"

using namespace qor::zip;

namespace {

struct ProcessResult {
    int exitCode;
    QString output;
};

ProcessResult run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(ZipArchive, TransferSetPassesUnzipAndIsRewrittenInPlace) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("work"));
    writeFile(dir.filePath("work/TRECRI.DBF"), QByteArray(5000, 'a') + "fin");
    writeFile(dir.filePath("work/NUMERO.DBF"), "numero 12");
    const QString zipPath = dir.filePath("ECRIT_0751234K_18_12.ZIP");
    ZipFiles(zipPath, dir.filePath("work"), {"TRECRI.DBF", "NUMERO.DBF"});
    const ProcessResult test = run("unzip", {"-t", zipPath});
    EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();

    {
        auto za = ZipArchive::Open(zipPath, ZipArchive::Mode::Update);
        const auto entries = za->Entries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].name, "TRECRI.DBF");  // bare names, in the order given
        EXPECT_EQ(entries[0].size, 5003);
        EXPECT_LT(entries[0].compressedSize, 200);
        za->SetEntryComment("NUMERO.DBF", "reçu");
        za->AddData("trecri.dbf", "flagged");  // the receiver's rewrite, found whatever the case
        za->Commit();
    }
    auto za = ZipArchive::Open(zipPath, ZipArchive::Mode::Read);
    ASSERT_EQ(za->Entries().size(), 2u);
    EXPECT_EQ(za->Read("TRECRI.DBF"), "flagged");
    EXPECT_EQ(za->Read("NUMERO.DBF"), "numero 12");
    EXPECT_EQ(za->EntryComment("NUMERO.DBF"), QString::fromUtf8("reçu"));
    EXPECT_EQ(run("unzip", {"-t", zipPath}).exitCode, 0);
    EXPECT_THROW(za->Read("ABSENT.DBF"), ZipError);
}

TEST(ZipArchive, EntriesLeadingOutOfTheFolderAreRefusedAndNothingIsWritten) {
    QTemporaryDir dir;
    const QString target = dir.filePath("work");
    QDir().mkpath(target);
    const QString script = QStringLiteral(R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('GOOD.DBF', b'good')
    z.writestr(zipfile.ZipInfo(sys.argv[2]), b'evil')
)PY");
    const QStringList hostile = {"../x", "/etc/x", "a/b", "..\\x", "C:x", "..", "sub/"};
    for (const QString& name : hostile) {
        const QString zipPath = dir.filePath("hostile.zip");
        QFile::remove(zipPath);
        ASSERT_EQ(run("/usr/bin/python3", {"-c", script, zipPath, name}).exitCode, 0);
        try {
            ExtractFiles(zipPath, target);
            ADD_FAILURE() << "accepted " << name.toStdString();
        } catch (const ZipError& e) {
            EXPECT_TRUE(e.text().contains(name)) << e.what();
        }
        EXPECT_TRUE(QDir(target).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
            << name.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath("x")));
    }
}

TEST(ZipArchive, ExtractionWritesExpectedNamesOverFilesOfAnotherCase) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("src"));
    QDir().mkpath(dir.filePath("work"));
    writeFile(dir.filePath("src/TRREFUS.DBF"), "new refus");
    writeFile(dir.filePath("src/OTHER.DBF"), "other");
    writeFile(dir.filePath("work/trrefus.dbf"), "stale");
    ASSERT_EQ(run("zip", {"-j", "-q", dir.filePath("REJET.zip"), dir.filePath("src/TRREFUS.DBF"),
                          dir.filePath("src/OTHER.DBF")})
                  .exitCode,
              0);
    const QStringList written =
        ExtractFiles(dir.filePath("REJET.zip"), dir.filePath("work"), {}, {"trrefus.dbf"});
    EXPECT_EQ(written, QStringList{dir.filePath("work/trrefus.dbf")});
    EXPECT_EQ(readFile(dir.filePath("work/trrefus.dbf")), "new refus");
    EXPECT_EQ(QDir(dir.filePath("work")).entryList(QDir::Files), QStringList{"trrefus.dbf"});
}

TEST(ZipArchive, EncryptedArchivesRoundTripAndFailCleanlyWithAWrongPassword) {
    for (ZipEncryption e : {ZipEncryption::Traditional, ZipEncryption::Aes256}) {
        QTemporaryDir dir;
        const QString zipPath = dir.filePath("secret.zip");
        QDir().mkpath(dir.filePath("out"));
        {
            auto za = ZipArchive::Open(zipPath, ZipArchive::Mode::Create);
            za->AddData("DATA.DBF", QByteArray(3000, 'z'), {9, e, "s3cret", "commentaire"});
            za->Commit();
        }
        auto za = ZipArchive::Open(zipPath, ZipArchive::Mode::Read);
        EXPECT_EQ(za->Entries().at(0).encryption, e);
        EXPECT_EQ(za->Entries().at(0).comment, "commentaire");
        EXPECT_EQ(za->Read("DATA.DBF", "s3cret"), QByteArray(3000, 'z'));
        for (const QByteArray& wrong : {QByteArray("wrong"), QByteArray("s3creT"), QByteArray()}) {
            EXPECT_THROW(za->Read("DATA.DBF", wrong), ZipPasswordError) << wrong.toStdString();
            EXPECT_THROW(ExtractFiles(zipPath, dir.filePath("out"), wrong), ZipPasswordError);
            EXPECT_TRUE(QDir(dir.filePath("out")).entryList(QDir::Files).isEmpty());
        }
        ExtractFiles(zipPath, dir.filePath("out"), "s3cret");
        EXPECT_EQ(readFile(dir.filePath("out/DATA.DBF")), QByteArray(3000, 'z'));
        if (e == ZipEncryption::Traditional) {  // Info-ZIP knows only the traditional scheme
            const ProcessResult t = run("unzip", {"-t", "-P", "s3cret", zipPath});
            EXPECT_EQ(t.exitCode, 0) << t.output.toStdString();
        }
    }
}

TEST(ZipArchive, ArchiveEncryptedByZipReadsWithItsPassword) {
    QTemporaryDir dir;
    writeFile(dir.filePath("A.DBF"), "contenu");
    ASSERT_EQ(
        run("zip", {"-j", "-q", "-P", "motdepasse", dir.filePath("a.zip"), dir.filePath("A.DBF")}).exitCode,
        0);
    auto za = ZipArchive::Open(dir.filePath("a.zip"), ZipArchive::Mode::Read);
    EXPECT_EQ(za->Read("A.DBF", "motdepasse"), "contenu");
    EXPECT_THROW(za->Read("A.DBF", "autre"), ZipPasswordError);
}

TEST(ZipArchive, MissingOrDamagedArchivesAreReportedClearly) {
    QTemporaryDir dir;
    EXPECT_THROW(ZipArchive::Open(dir.filePath("absent.zip"), ZipArchive::Mode::Read), ZipError);
    writeFile(dir.filePath("bad.zip"), "PK not really");
    EXPECT_THROW(ExtractFiles(dir.filePath("bad.zip"), dir.path()), ZipError);
    EXPECT_THROW(ZipFiles(dir.filePath("empty.zip"), dir.path(), {}), ZipError);
    EXPECT_THROW(ZipFiles(dir.filePath("missing.zip"), dir.path(), {"NOPE.DBF"}), ZipError);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.zip")));
}
