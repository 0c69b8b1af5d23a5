// Zip archives: ours pass `unzip -t`, are rewritten in place keeping what was not changed,
// round-trip encrypted; hostile archives (names leading out of the folder, bombs, forged sizes or
// checksums, links planted at a target) are refused and the extraction writes nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "platform/file/testing/full_disk.h"
#include "platform/zip/zip_archive.h"

using namespace qor::zip;

namespace {

struct ProcessResult {
    int exitCode;
    QString output;
};

// Runs a command-line tool and blocks until it ends, for at most a minute. The waitFor call needs
// no event loop, which these tests do not start. Standard error joins standard output, so that a
// failed expectation can print whatever the tool complained of. A crash gives -1.
ProcessResult run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// The file is flushed and closed when f leaves scope, so the next reader finds the whole content.
// ASSERT_TRUE returns from this helper alone: the calling test is marked failed but goes on.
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
        // 5000 letters plus the three of fin. The run of one letter deflates to almost nothing, so
        // a compressed size of 200 or more would mean that compression was lost.
        EXPECT_EQ(entries[0].size, 5003);
        EXPECT_LT(entries[0].compressedSize, 200);
        za->SetEntryComment("NUMERO.DBF", "reçu");
        za->AddData("trecri.dbf", "flagged");  // the receiver's rewrite, found whatever the case
        za->Commit();
    }
    // Opened again from disk, after the updating object is gone, so that the checks see what
    // Commit wrote. Two entries and not three show that trecri.dbf replaced TRECRI.DBF rather than
    // joining it.
    auto za = ZipArchive::Open(zipPath, ZipArchive::Mode::Read);
    ASSERT_EQ(za->Entries().size(), 2u);
    EXPECT_EQ(za->Read("TRECRI.DBF"), "flagged");
    EXPECT_EQ(za->Read("NUMERO.DBF"), "numero 12");
    EXPECT_EQ(za->EntryComment("NUMERO.DBF"), QString::fromUtf8("reçu"));
    EXPECT_EQ(run("unzip", {"-t", zipPath}).exitCode, 0);
    EXPECT_THROW(za->Read("ABSENT.DBF"), ZipError);
}

namespace {

using Entries = std::vector<std::pair<QString, QByteArray>>;

// Entries are added in the order given, which the hostile cases rely on to have GOOD.DBF come
// first. Names go to AddData as they are, ../x included: the refusal under test is the one at
// extraction.
void makeZip(const QString& zipPath, const Entries& entries) {
    auto za = ZipArchive::Open(zipPath, ZipArchive::Mode::Create);
    for (const auto& [name, data] : entries) za->AddData(name, data);
    za->Commit();
}

// Header fields as the zip format places them, in the local header and in the central directory.
struct Field {
    int local;
    int central;
};
// kSize is the uncompressed size, the one that tells a reader how much to expect; the compressed
// size stays true in the forged archives.
constexpr Field kCrc{14, 16};
constexpr Field kSize{22, 24};

// Overwrites a 32-bit field of entry `name` in its local header, its central directory record or
// both, as a forger would.
void patchEntry(const QString& zipPath, const QByteArray& name, Field field, quint32 value, bool local,
                bool central) {
    QByteArray data = readFile(zipPath);
    // Zip integers are little-endian, hence the low byte first; the casts to uchar keep bytes
    // above 0x7F from being sign-extended.
    const auto u16 = [&](qsizetype at) {
        return static_cast<int>(static_cast<uchar>(data[at]) | static_cast<uchar>(data[at + 1]) << 8);
    };
    const auto put = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    int patched = 0;
    // Scans byte by byte for header signatures instead of walking the directory. Stopping 46 bytes
    // short, the fixed length of a central record, keeps the reads of the name length at i + 26
    // and i + 28 inside the data.
    for (qsizetype i = 0; i + 46 < data.size(); ++i) {
        // In a local header the name length stands at 26 and the name at 30; in a central record
        // they stand at 28 and 46. The name must match too, so other entries keep their true
        // fields.
        if (local && data.mid(i, 4) == QByteArray("PK\x03\x04", 4) && data.mid(i + 30, u16(i + 26)) == name) {
            put(i + field.local);
            ++patched;
        }
        if (central && data.mid(i, 4) == QByteArray("PK\x01\x02", 4) && data.mid(i + 46, u16(i + 28)) == name) {
            put(i + field.central);
            ++patched;
        }
    }
    // A name not found, or found twice because the data happened to look like a header, would
    // leave the wrong archive to test. The file is then not rewritten.
    ASSERT_EQ(patched, (local ? 1 : 0) + (central ? 1 : 0));
    writeFile(zipPath, data);
}

// What a folder holds, hidden files and links included, with the content of its regular files.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> out;
    const QDir dir(folder);
    for (const QFileInfo& f :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // The link is tested first because isFile follows links: a link to a regular file would
        // otherwise be recorded as that file's content.
        out[f.fileName()] = f.isSymLink()  ? "link to " + f.symLinkTarget().toUtf8()
                            : f.isFile()   ? readFile(f.filePath())
                                           : QByteArray("folder");
    }
    return out;
}

}  // namespace

// Every hostile archive is refused with a clear message and the target folder is left exactly as
// it was: GOOD.DBF, which each archive holds before its hostile entry, keeps its old content, no
// temporary file remains, and nothing appears outside the folder.
// An archive changed in place by each kind of change, committed, then read back: the memory the
// change started from is the archive library's to release (a removal once freed a buffer it did not
// own and aborted the program).
TEST(ZipArchive, EachKindOfChangeInPlaceCommitsAndReadsBack) {
    // attendus lists the names expected after the change, in archive order: a replaced entry keeps
    // its place and a new one goes last.
    struct Cas {
        const char* nom;
        std::function<void(ZipArchive&)> change;
        QStringList attendus;
    };
    const std::vector<Cas> cas = {
        {"removal", [](ZipArchive& z) { z.Remove("NUMERO.DBF"); }, {"TRECRI.DBF"}},
        {"addition", [](ZipArchive& z) { z.AddData("AUTRE.DBF", "x"); }, {"TRECRI.DBF", "NUMERO.DBF", "AUTRE.DBF"}},
        {"replacement", [](ZipArchive& z) { z.AddData("NUMERO.DBF", "numero 13"); }, {"TRECRI.DBF", "NUMERO.DBF"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("work"));
        // Large enough, and not compressible, for the written archive to outgrow its first buffer.
        QByteArray gros(200000, '\0');
        // A xorshift generator with a fixed seed gives the same noise at each run. The seed must
        // not be zero, since shifts and exclusive ors of zero stay zero.
        quint32 x = 2463534242u;
        for (char& b : gros) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            b = static_cast<char>(x);
        }
        writeFile(dir.filePath("work/TRECRI.DBF"), gros);
        writeFile(dir.filePath("work/NUMERO.DBF"), "numero 12");
        const QString zipPath = dir.filePath("ECRIT_0751234K_18_12.ZIP");
        ZipFiles(zipPath, dir.filePath("work"), {"TRECRI.DBF", "NUMERO.DBF"});
        {
            auto za = ZipArchive::Open(zipPath, ZipArchive::Mode::Update);
            c.change(*za);
            za->Commit();
        }
        auto za = ZipArchive::Open(zipPath, ZipArchive::Mode::Read);
        QStringList noms;
        for (const auto& e : za->Entries()) noms << e.name;
        EXPECT_EQ(noms, c.attendus);
        EXPECT_EQ(za->Read("TRECRI.DBF"), gros);
        EXPECT_EQ(run("unzip", {"-t", zipPath}).exitCode, 0);
    }
}

TEST(ZipArchive, HostileArchivesAreRefusedAndNothingIsWritten) {
    const QByteArray small = QByteArray("hello world ").repeated(10);  // 120 bytes
    const QByteArray zeros(8 << 20, '\0');                             // deflates about 1000:1
    // 4 MiB an entry, under the 8 MiB that BOMB.DBF inflates to.
    ZipLimits tight;
    tight.maxEntrySize = 4 << 20;
    // Two entries of 3 MiB make 6 against a total of 5. The ratio is raised out of reach because a
    // run of one letter deflates so well that the ratio check could answer first.
    ZipLimits tightTotal;
    tightTotal.maxTotalSize = 5 << 20;
    tightTotal.maxRatio = 100000;
    struct Case {
        QString label;
        std::function<void(const QString& zipPath, const QString& target, const QString& outside)> build;
        ZipLimits limits;
        QString message;  // part of the error
    };
    const auto archive = [](Entries entries) {
        return [entries](const QString& zipPath, const QString&, const QString&) {
            makeZip(zipPath, entries);
        };
    };
    // SMALL.DBF really holds 120 bytes, so a declared size of 1000 promises too much and 100 too
    // little. Patching the central record alone makes the two headers disagree, which has a
    // message of its own.
    const auto patched = [&](Field field, quint32 value, bool local, bool central) {
        return [=](const QString& zipPath, const QString&, const QString&) {
            makeZip(zipPath, {{"GOOD.DBF", "good"}, {"SMALL.DBF", small}});
            patchEntry(zipPath, "SMALL.DBF", field, value, local, central);
        };
    };
    // The link is link.dbf while the entry is LINK.DBF, so it is found only by a search that
    // ignores case. Writing through it would land in the outside folder. When it dangles, a test
    // for existence that follows links would see nothing there, yet opening it for writing would
    // create the victim.
    const auto linkAtTarget = [&](bool dangling) {
        return [=](const QString& zipPath, const QString& target, const QString& outside) {
            makeZip(zipPath, {{"GOOD.DBF", "good"}, {"LINK.DBF", "evil"}});
            if (!dangling) writeFile(outside + "/victim", "victim");
            ASSERT_TRUE(QFile::link(outside + "/victim", target + "/link.dbf"));
        };
    };
    std::vector<Case> cases = {
        {"bomb over the entry bound", archive({{"GOOD.DBF", "good"}, {"BOMB.DBF", zeros}}), tight,
         "BOMB.DBF de l'archive"},
        {"bomb of implausible ratio", archive({{"GOOD.DBF", "good"}, {"BOMB.DBF", zeros}}), {},
         "anormalement compressé"},
        {"entries over the total bound",
         archive({{"GOOD.DBF", "good"}, {"A.DBF", QByteArray(3 << 20, 'a')}, {"B.DBF", QByteArray(3 << 20, 'b')}}),
         tightTotal, "dépassent ensemble la taille admise"},
        {"size 0xFFFFFFF0 over a small entry", patched(kSize, 0xFFFFFFF0u, true, true), {},
         "SMALL.DBF de l'archive"},
        {"central size 0xFFFFFFF0 alone", patched(kSize, 0xFFFFFFF0u, false, true), {}, "archive incohérente"},
        {"declared size above the data", patched(kSize, 1000, true, true), {}, "moins de données"},
        {"declared size below the data", patched(kSize, 100, true, true), {}, "plus de données"},
        {"bad checksum", patched(kCrc, 0x12345678u, true, true), {}, "somme de contrôle incorrecte"},
        {"link at the target", linkAtTarget(false), {}, "lien symbolique"},
        {"dangling link at the target", linkAtTarget(true), {}, "lien symbolique"},
        {"folder at the target",
         [&](const QString& zipPath, const QString& target, const QString&) {
             makeZip(zipPath, {{"GOOD.DBF", "good"}, {"SUB.DBF", "evil"}});
             QDir().mkpath(target + "/SUB.DBF");
         },
         {}, "pas un fichier ordinaire"},
        {"one name twice",
         [](const QString& zipPath, const QString&, const QString&) {  // our writer replaces, so Python's
             const QString script = QStringLiteral(
                 "import sys, zipfile\n"
                 "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                 "    for n in ('GOOD.DBF', 'A.DBF', 'a.dbf'): z.writestr(n, n)\n");
             ASSERT_EQ(run("/usr/bin/python3", {"-c", script, zipPath}).exitCode, 0);
         },
         {}, "deux fois le fichier a.dbf"},
    };
    // Backslash and drive colon are ordinary characters in a Linux file name, yet those names are
    // refused like the others. The expected message quotes the name, which shows that the hostile
    // entry and not GOOD.DBF was blamed.
    for (const QString& name : QStringList{"../x", "/etc/x", "a/b", "..\\x", "C:x", "..", "sub/"})
        cases.push_back({"escape " + name, archive({{"GOOD.DBF", "good"}, {name, "evil"}}), {}, "« " + name + " »"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        QTemporaryDir dir;
        const QString target = dir.filePath("work");
        const QString outside = dir.filePath("outside");
        QDir().mkpath(target);
        QDir().mkpath(outside);
        writeFile(target + "/GOOD.DBF", "old");
        const QString zipPath = dir.filePath("hostile.zip");
        // Built outside the try block: a ZipError raised while making the archive would fail the
        // test instead of passing for a refusal.
        c.build(zipPath, target, outside);
        // Taken after the build, so that planted links and folders belong to the state to be kept.
        const auto before = snapshot(target);
        const auto outsideBefore = snapshot(outside);
        try {
            ExtractFiles(zipPath, target, {}, {}, c.limits);
            ADD_FAILURE() << "accepted";
        } catch (const ZipError& e) {
            // Matching part of the message matters: a bomb refused for its ratio would not prove
            // that the size bound works.
            EXPECT_TRUE(e.text().contains(c.message)) << e.what();
        }
        EXPECT_EQ(snapshot(target), before);
        EXPECT_EQ(snapshot(outside), outsideBefore);
        // ../x taken from work would land here, beside the archive; the sorted keys allow nothing
        // but the three names made by the test.
        EXPECT_EQ(snapshot(dir.path()).keys(), (QStringList{"hostile.zip", "outside", "work"}));
    }
}

TEST(ZipArchive, ReadingIntoMemoryKeepsTheBounds) {
    QTemporaryDir dir;
    const QString zipPath = dir.filePath("a.zip");
    makeZip(zipPath, {{"BOMB.DBF", QByteArray(8 << 20, '\0')}, {"SMALL.DBF", "small"}});
    patchEntry(zipPath, "SMALL.DBF", kSize, 0xFFFFFFF0u, true, true);
    auto za = ZipArchive::Open(zipPath, ZipArchive::Mode::Read);
    // Only the ratio is lifted. BOMB.DBF then reads in full, which shows that the ratio is what
    // refuses it under the default limits below.
    ZipLimits roomy;
    roomy.maxRatio = 100000;
    EXPECT_EQ(za->Read("BOMB.DBF", {}, roomy).size(), 8 << 20);
    // Derived from roomy, so that the entry bound of 1 MiB is what stops the 8 MiB entry, not the
    // ratio.
    ZipLimits tight = roomy;
    tight.maxEntrySize = 1 << 20;
    for (const auto& [name, limits] : std::vector<std::pair<QString, ZipLimits>>{
             {"BOMB.DBF", {}}, {"BOMB.DBF", tight}, {"SMALL.DBF", roomy}}) {
        try {
            za->Read(name, {}, limits);
            ADD_FAILURE() << "read " << name.toStdString();
        } catch (const ZipError& e) {
            EXPECT_TRUE(e.text().contains("archive refusée")) << e.what();
        }
    }
}

// Files replaced keep their permissions, new ones follow the umask, no temporary file is left, and
// a small file that compresses very well (blank records) is not taken for a bomb.
TEST(ZipArchive, ExtractionReplacesFilesAndAdmitsSmallCompressibleOnes) {
    QTemporaryDir dir;
    const QString target = dir.filePath("work");
    QDir().mkpath(target);
    writeFile(target + "/good.dbf", "old");
    // Gives 0640, which a file newly created under the common umask 022 would not have: 0666 would
    // become 0644.
    ASSERT_TRUE(QFile::setPermissions(target + "/good.dbf", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // These blanks shrink about as strongly as the zeros of the refused bomb; at 900 KiB the ratio
    // alone must not condemn them.
    const QByteArray blank(900 * 1024, ' ');
    makeZip(dir.filePath("a.zip"), {{"GOOD.DBF", blank}, {"NEW.DBF", "new"}});
    const QStringList written = ExtractFiles(dir.filePath("a.zip"), target);
    // GOOD.DBF is reported as good.dbf, the name already in the folder; NEW.DBF had no match and
    // keeps the archive's spelling.
    EXPECT_EQ(written, (QStringList{target + "/good.dbf", target + "/NEW.DBF"}));
    EXPECT_EQ(readFile(target + "/good.dbf"), blank);
    EXPECT_EQ(readFile(target + "/NEW.DBF"), "new");
    const auto mode = [](const QString& path) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        return st.st_mode & 0777;
    };
    // umask can be read only by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(mode(target + "/good.dbf"), 0640u);
    EXPECT_EQ(mode(target + "/NEW.DBF"), 0666u & ~mask);
    EXPECT_EQ(snapshot(target).keys(),
              (QStringList{"NEW.DBF", "good.dbf"}));
}

TEST(ZipArchive, ExtractionWritesExpectedNamesOverFilesOfAnotherCase) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("src"));
    QDir().mkpath(dir.filePath("work"));
    writeFile(dir.filePath("src/TRREFUS.DBF"), "new refus");
    writeFile(dir.filePath("src/OTHER.DBF"), "other");
    writeFile(dir.filePath("work/trrefus.dbf"), "stale");
    // The archive comes from the zip tool. -j drops the folder part of the names, since an entry
    // with a path would be refused.
    ASSERT_EQ(run("zip", {"-j", "-q", dir.filePath("REJET.zip"), dir.filePath("src/TRREFUS.DBF"),
                          dir.filePath("src/OTHER.DBF")})
                  .exitCode,
              0);
    // The fourth argument names the files wanted: TRREFUS.DBF is written under the spelling asked
    // for, over the stale file, and OTHER.DBF, not asked for, stays in the archive.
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
        // One password differs by the case of a single letter and one is empty. With the
        // traditional scheme a wrong password passes the one-byte check about once in 256, and
        // ZipPasswordError is expected then as well.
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

// The reverse of the unzip check above: an archive encrypted by another program must open here,
// which a round trip through our own code could not show.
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
    // Begins with PK like a real archive but has no valid header after it, so the first two
    // letters are not enough.
    writeFile(dir.filePath("bad.zip"), "PK not really");
    EXPECT_THROW(ExtractFiles(dir.filePath("bad.zip"), dir.path()), ZipError);
    EXPECT_THROW(ZipFiles(dir.filePath("empty.zip"), dir.path(), {}), ZipError);
    EXPECT_THROW(ZipFiles(dir.filePath("missing.zip"), dir.path(), {"NOPE.DBF"}), ZipError);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.zip")));
}

// An encrypted entry added from a file keeps the file's date and opens with its password, whatever
// that date: the check byte of the traditional encryption is made from the date the entry carries.
TEST(ZipArchive, AnEncryptedFileEntryKeepsItsDateAndOpensWithItsPassword) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The second date is ten minutes ago, distinct from the moment of writing, so an entry stamped
    // with the current time would be caught.
    for (const QDateTime& date : {QDateTime(QDate(2018, 6, 30), QTime(17, 45, 10)), QDateTime::currentDateTime().addSecs(-600)}) {
        const QString source = dir.filePath(QStringLiteral("1234567_42.tmp"));
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("-- Dump completed on\n");
        // Flushed before the date is set: bytes still buffered would be written at close and move
        // the modification time to now.
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(date, QFileDevice::FileModificationTime));
        f.close();
        const QString archive = dir.filePath(QStringLiteral("a.mbk"));
        QFile::remove(archive);
        ZipWriteOptions o;
        o.encryption = ZipEncryption::Traditional;
        o.password = "secret";
        {
            auto z = ZipArchive::Open(archive, ZipArchive::Mode::Create);
            z->AddFile(QStringLiteral("1234567_42.tmp"), source, o);
            z->Commit();
        }
        auto z = ZipArchive::Open(archive, ZipArchive::Mode::Read);
        ASSERT_EQ(z->Entries().size(), 1u);
        // Zip dates in the DOS form go by steps of two seconds, so an odd second cannot come back
        // exact.
        EXPECT_LE(std::abs(z->Entries().front().modified.secsTo(date)), 2);
        EXPECT_EQ(z->Read(QStringLiteral("1234567_42.tmp"), "secret"), QByteArray("-- Dump completed on\n"));
    }
}

// An archive is written whole or not at all: on a disk without room the writer says so and leaves
// neither a new archive nor any temporary file, and an archive rewritten in place stays as it was.
TEST(ZipArchive, OnAFullDiskRaisesAndLeavesNoArchiveAndTheOldOneWhole) {
    qor::file::testing::FullDisk disk(8192);
    // Without a small disk to fill, the test is skipped with the reason, not counted as passed.
    if (!disk.ready()) GTEST_SKIP() << disk.reason().toStdString();
    QTemporaryDir dir;
    QByteArray noise;  // does not compress: far more than the room left
    for (int i = 0; i < 64 * 1024; ++i) noise += char(QRandomGenerator::global()->bounded(256));
    writeFile(dir.filePath("TRECRI.DBF"), noise);
    writeFile(dir.filePath("NUMERO.DBF"), "numero 12");
    const QString small = disk.filePath("petit.zip");
    ZipFiles(small, dir.path(), {"NUMERO.DBF"});  // fits in the room left
    const QByteArray before = readFile(small);
    struct Case {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"new archive", [&] { ZipFiles(disk.filePath("ECRIT_0751234K_18_12.zip"), dir.path(), {"TRECRI.DBF", "NUMERO.DBF"}); }},
        {"rewrite in place",
         [&] {
             // When the writing throws, za is destroyed on the way out, before the files on the
             // disk are listed.
             auto za = ZipArchive::Open(small, ZipArchive::Mode::Update);
             za->AddData("TRECRI.DBF", noise);
             za->Commit();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.write();
            ADD_FAILURE() << "an archive was reported written on a full disk";
        } catch (const ZipError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8("Espace disque insuffisant"))) << e.text().toStdString();
        }
        EXPECT_EQ(disk.leftFiles(), QStringList{"petit.zip"});
        EXPECT_EQ(readFile(small), before);
    }
}
