// dBase tables: what we write must read back in another reader (dbfread), tables written elsewhere
// must read here, and a table read and saved unchanged must stay byte for byte what it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>

#include "platform/dbf/dbf_error.h"
#include "platform/file/testing/full_disk.h"
#include "platform/dbf/dbf_files.h"
#include "platform/dbf/dbf_table.h"
#include "support_python.h"

using namespace qor;
using namespace qor::dbf;
using namespace qor::dbf::testing;

namespace {

// Prints the table as dbfread sees it: fields (name, type, length, decimals) and every record
// (deleted ones flagged), dates in ISO form, memo texts decoded.
const char* const kDumpWithDbfread = R"PY(
import sys, json, datetime, decimal
from dbfread import DBF
t = DBF(sys.argv[1], load=True)
def conv(v):
    if isinstance(v, (datetime.date, datetime.datetime)): return v.isoformat()
    if isinstance(v, bytes): return v.hex()
    if isinstance(v, decimal.Decimal): return float(v)
    return v
out = {
  'encoding': t.encoding,
  'fields': [[f.name, f.type, f.length, f.decimal_count] for f in t.fields],
  'records': [{k: conv(v) for k, v in r.items()} for r in t.records],
  'deleted': [{k: conv(v) for k, v in r.items()} for r in t.deleted],
}
print(json.dumps(out))
)PY";

// Runs the script above with the path as its only argument and parses what it prints. Output that
// is not JSON gives an empty object, so the expectations on its keys fail instead of the parse
// crashing.
QJsonObject dumpWithDbfread(const QString& path) {
    return QJsonDocument::fromJson(RunPython(QString::fromUtf8(kDumpWithDbfread), {path}).toUtf8()).object();
}

// The tests address fields by position, so the order counts: MONTANT is 3, OBSERV is 7, NUMERO is
// 8. The first test repeats this list as its expected header, and the two must change together.
std::vector<DbfField> allTypes() {
    return {{"CODE", 'C', 10, 0},    {"LIBELLE", 'C', 40, 0}, {"QUANTITE", 'N', 11, 0},
            {"MONTANT", 'N', 20, 4}, {"TAUX", 'F', 12, 3},    {"DATEDOC", 'D', 8, 0},
            {"DEJA", 'L', 1, 0},     {"OBSERV", 'M', 10, 0},  {"NUMERO", '+', 4, 0}};
}

}  // namespace

TEST(DbfTable, WrittenTableReadsBackInDbfread) {
    QTemporaryDir dir;
    const QString path = dir.filePath("EXPORT.DBF");
    {
        // The table lives in its own block, so it is destroyed before dbfread opens the file.
        DbfTable t(allTypes());
        int r = t.AppendRecord();
        t.SetString(r, 0, "A1");
        // The œ exists in cp1252 (0x9C) but not in Latin-1, so this text would expose a conversion
        // through the wrong one of the two.
        t.SetString(r, 1, "Fournitures élèves été « Noël » œuvre");
        t.SetInteger(r, 2, -123456789);
        // A raw currency counts ten-thousandths. The text form takes 16 characters, which fits the
        // 20 of MONTANT with its 4 decimals.
        t.SetCurrency(r, 3, Currency::fromRaw(123456789012345));  // 12345678901.2345
        t.SetFloat(r, 4, 19.6);
        t.SetDate(r, 5, QDate(2019, 1, 1));
        t.SetBoolean(r, 6, true);
        t.SetString(r, 7, "Mémo accentué\r\nsur deux lignes");
        r = t.AppendRecord();  // nulls everywhere a null exists
        // Only DEJA is nulled by hand. The other fields stay as AppendRecord left them and are
        // expected to read as null below, apart from CODE and NUMERO.
        t.SetNull(r, 6);
        r = t.AppendRecord();
        t.SetString(r, 0, "SUPPRIME");
        // A deleted record stays in the file with its flag set. That is why dbfread lists two
        // records plus one deleted, while RecordCount() further down gives 3.
        t.SetDeleted(r, true);
        t.Save(path);
    }
    const QJsonObject d = dumpWithDbfread(path);
    EXPECT_EQ(d["encoding"].toString(), "cp1252");
    const QJsonArray fields = d["fields"].toArray();
    const char* expected[][4] = {
        {"CODE", "C", "10", "0"},    {"LIBELLE", "C", "40", "0"}, {"QUANTITE", "N", "11", "0"},
        {"MONTANT", "N", "20", "4"}, {"TAUX", "F", "12", "3"},    {"DATEDOC", "D", "8", "0"},
        {"DEJA", "L", "1", "0"},     {"OBSERV", "M", "10", "0"},  {"NUMERO", "+", "4", "0"}};
    ASSERT_EQ(fields.size(), 9);
    for (int i = 0; i < 9; ++i) {
        const QJsonArray f = fields[i].toArray();
        EXPECT_EQ(f[0].toString(), expected[i][0]);
        EXPECT_EQ(f[1].toString(), expected[i][1]);
        EXPECT_EQ(f[2].toInt(), QString(expected[i][2]).toInt()) << expected[i][0];
        EXPECT_EQ(f[3].toInt(), QString(expected[i][3]).toInt()) << expected[i][0];
    }
    const QJsonArray records = d["records"].toArray();
    ASSERT_EQ(records.size(), 2);
    const QJsonObject a = records[0].toObject();
    EXPECT_EQ(a["CODE"].toString(), "A1");
    EXPECT_EQ(a["LIBELLE"].toString(), QString::fromUtf8("Fournitures élèves été « Noël » œuvre"));
    EXPECT_EQ(a["QUANTITE"].toInteger(), -123456789);
    // The dump turns decimals into floating point, so this comparison allows for rounding. The
    // exact amount is checked through AsCurrency once the table is reopened.
    EXPECT_DOUBLE_EQ(a["MONTANT"].toDouble(), 12345678901.2345);
    EXPECT_DOUBLE_EQ(a["TAUX"].toDouble(), 19.6);
    EXPECT_EQ(a["DATEDOC"].toString(), "2019-01-01");
    EXPECT_EQ(a["DEJA"].toBool(), true);
    EXPECT_EQ(a["OBSERV"].toString(), QString::fromUtf8("Mémo accentué\r\nsur deux lignes"));
    // NUMERO is never set by the test: the table numbers the records itself as they are appended,
    // 1 here and 2 for the next one.
    EXPECT_EQ(a["NUMERO"].toInt(), 1);
    const QJsonObject b = records[1].toObject();
    for (const char* nullField : {"QUANTITE", "MONTANT", "TAUX", "DATEDOC", "DEJA", "OBSERV"})
        EXPECT_TRUE(b[nullField].isNull()) << nullField;
    // A character field has no null of its own: blanks read back as an empty string, which is why
    // CODE is not in the list above.
    EXPECT_EQ(b["CODE"].toString(), "");
    EXPECT_EQ(b["NUMERO"].toInt(), 2);
    ASSERT_EQ(d["deleted"].toArray().size(), 1);
    EXPECT_EQ(d["deleted"].toArray()[0].toObject()["CODE"].toString(), "SUPPRIME");

    // And we read our own file the same way.
    auto t = DbfTable::Open(path);
    EXPECT_EQ(t->RecordCount(), 3);
    EXPECT_EQ(t->AsCurrency(0, 3), Currency::fromRaw(123456789012345));
    EXPECT_EQ(t->AsDate(0, 5), QDate(2019, 1, 1));
    EXPECT_EQ(t->AsString(0, 7), QString::fromUtf8("Mémo accentué\r\nsur deux lignes"));
    EXPECT_TRUE(t->IsNull(1, 3));
    EXPECT_TRUE(t->IsDeleted(2));
}

// The files are built by Python from raw field bytes, so the reader meets layouts that DbfTable
// did not produce itself.
TEST(DbfTable, ForeignTablesReadWithTheirCodePageAndMemoStyle) {
    QTemporaryDir dir;
    // dBase III with memo in CP850 (language byte 0x02), lower-case file and upper-case memo name,
    // one deleted record, and a dBase IV table with its own memo style and a big auto-increment.
    const QString script = QString::fromUtf8(kPythonDbfWriter) + QStringLiteral(R"PY(
import sys
d = sys.argv[1]
f = [('NOM', 'C', 12, 0), ('MONTANT', 'N', 10, 2), ('JOUR', 'D', 8, 0), ('OK', 'L', 1, 0), ('NOTE', 'M', 10, 0)]
recs = [(False, ['Ecole élève'.encode('cp850').ljust(12), b'    -12.50', b'20181231', b'T', b'         1']),
        (True,  [b'efface'.ljust(12), b'      1.00', b'20180101', b'F', b'          ']),
        (False, [b'vide'.ljust(12), b'          ', b'        ', b'?', b'         2'])]
write_dbf(d + '/trecri.dbf', 0x83, 0x02, f, recs,
          memo=(d + '/TRECRI.DBT', 3, ['Première note'.encode('cp850'), 'deuxième'.encode('cp850')]))
f4 = [('ID', '+', 4, 0), ('TEXTE', 'M', 10, 0)]
import struct
write_dbf(d + '/QUATRE.DBF', 0x8B, 0x57, f4,
          [(False, [struct.pack('<l', 41), b'         1'])],
          memo=(d + '/quatre.dbt', 4, ['Reçu n° 1'.encode('cp1252')]), eof=False)
)PY");
    RunPython(script, {dir.path()});

    auto t = DbfTable::Open(dir.filePath("TRECRI.DBF"));  // asked in another case
    EXPECT_EQ(t->CodePage(), "CP850");
    ASSERT_EQ(t->RecordCount(), 3);
    EXPECT_EQ(t->AsString(0, 0), QString::fromUtf8("Ecole élève"));
    // The stored text "    -12.50" becomes -12.5 times 10000, that is -125000 raw.
    EXPECT_EQ(t->AsCurrency(0, 1), Currency::fromRaw(-125000));
    EXPECT_EQ(t->AsDate(0, 2), QDate(2018, 12, 31));
    EXPECT_TRUE(t->AsBoolean(0, 3));
    EXPECT_EQ(t->AsString(0, 4), QString::fromUtf8("Première note"));
    EXPECT_TRUE(t->IsDeleted(1));
    // The third record holds the three forms of an absent value: a blank number, a blank date and
    // "?" in a logical field.
    EXPECT_TRUE(t->IsNull(2, 1));
    EXPECT_TRUE(t->IsNull(2, 2));
    EXPECT_TRUE(t->IsNull(2, 3));
    // The memo field holds the text "2", which leads to the second memo of the file. The deleted
    // record between them has a blank reference.
    EXPECT_EQ(t->AsString(2, 4), QString::fromUtf8("deuxième"));

    auto q = DbfTable::Open(dir.filePath("quatre.dbf"));
    // An auto-increment field is a 4-byte little-endian binary integer, not digits as in a numeric
    // field; the script packs 41 that way.
    EXPECT_EQ(q->AsInteger(0, 0), 41);
    EXPECT_EQ(q->AsString(0, 1), QString::fromUtf8("Reçu n° 1"));
    // The counter the other writer did not keep continues after the greatest value.
    const int r = q->AppendRecord();
    EXPECT_EQ(q->AsInteger(r, 0), 42);
}

// The two tables differ in what a rewrite could normalise by mistake: A.DBF has a memo file and a
// deleted record, while B.DBF has neither and is written with eof=False.
TEST(DbfTable, UnchangedTableIsRewrittenByteForByte) {
    QTemporaryDir dir;
    const QString script = QString::fromUtf8(kPythonDbfWriter) + QStringLiteral(R"PY(
import sys
d = sys.argv[1]
f = [('NOM', 'C', 5, 0), ('NOTE', 'M', 10, 0)]
write_dbf(d + '/A.DBF', 0x8B, 0x03, f, [(False, [b'un   ', b'         1']), (True, [b'deux ', b'          '])],
          memo=(d + '/A.DBT', 4, [b'texte']))
write_dbf(d + '/B.DBF', 0x03, 0x00, [('X', 'N', 3, 0)], [(False, [b'  7'])], eof=False)
)PY");
    RunPython(script, {dir.path()});
    for (const char* name : {"A.DBF", "B.DBF"}) {
        const QString path = dir.filePath(name);
        const QByteArray before = ReadFile(path);
        // A.DBT is compared in both rounds, so saving B.DBF must leave the memo file of its
        // neighbour alone too.
        const QByteArray memoBefore =
            QFile::exists(dir.filePath("A.DBT")) ? ReadFile(dir.filePath("A.DBT")) : QByteArray();
        auto t = DbfTable::Open(path);
        // Save() without a path writes back to the file the table was opened from.
        t->Save();
        EXPECT_EQ(ReadFile(path), before) << name;
        EXPECT_EQ(ReadFile(dir.filePath("A.DBT")), memoBefore);
    }
    // A change touches the value, the update date and nothing else.
    const QString path = dir.filePath("A.DBF");
    const QByteArray before = ReadFile(path);
    auto t = DbfTable::Open(path);
    t->SetString(0, 0, "UN");
    t->Save();
    const QByteArray after = ReadFile(path);
    ASSERT_EQ(after.size(), before.size());
    std::vector<int> differing;
    for (int i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) differing.push_back(i);
    // The header is 32 bytes, each of the two field descriptors 32, and one terminator byte
    // follows: the first record starts at 97. Byte 97 is its deletion flag, so "un" turned into
    // "UN" may only touch bytes 98 and 99. Bytes 1 to 3 of the header hold the update date.
    const int recordStart = 32 + 2 * 32 + 1;
    for (int i : differing)
        EXPECT_TRUE((i >= 1 && i <= 3) || (i >= recordStart + 1 && i <= recordStart + 2)) << i;
}

TEST(DbfTable, ValueThatDoesNotFitIsRefusedAndTheRecordKept) {
    // Field N has 5 characters with 2 of them decimals, so the point and any minus sign use up its
    // width: 99.99 and -9.99 are the extremes.
    DbfTable t({{"CODE", 'C', 4, 0}, {"N", 'N', 5, 2}, {"D", 'D', 8, 0}, {"K", '+', 4, 0}});
    const int r = t.AppendRecord();
    t.SetString(r, 0, "ABCD");
    // Stored as "12.50", which fills the field exactly; its raw currency value is the 125000
    // checked after each refusal.
    t.SetFloat(r, 1, 12.5);
    struct Case {
        const char* what;
        // The lambdas capture the table and the record number by reference, so they act on the one
        // record that is checked after each call.
        std::function<void()> set;
    };
    // With two decimals, 1000 becomes "1000.00" and -100 becomes "-100.00", 7 characters each for
    // a width of 5. 5000000000 exceeds the 2147483647 a signed 32-bit counter can hold. The last
    // three cases fail on the kind of value, not on its size.
    const std::vector<Case> cases = {
        {"text one character too long", [&] { t.SetString(r, 0, "ABCDE"); }},
        {"number too wide", [&] { t.SetInteger(r, 1, 1000); }},
        {"amount too wide", [&] { t.SetCurrency(r, 1, Currency::fromUnits(-100)); }},
        {"integer beyond 32 bits in an auto-increment", [&] { t.SetInteger(r, 3, 5000000000LL); }},
        {"text into a number", [&] { t.SetString(r, 1, "12"); }},
        {"date into a text", [&] { t.SetDate(r, 0, QDate(2020, 1, 1)); }},
        {"not a number", [&] { t.SetFloat(r, 1, std::nan("")); }},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(c.set(), DbfError) << c.what;
        // Both fields are checked after every case, so a setter that blanks or half-writes the
        // field before throwing is caught.
        EXPECT_EQ(t.AsString(r, 0), "ABCD") << c.what;
        EXPECT_EQ(t.AsCurrency(r, 1), Currency::fromRaw(125000)) << c.what;
    }
    // Rounding to the field's decimals is not a loss of the value's size.
    t.SetFloat(r, 1, -9.994);
    EXPECT_EQ(t.NumberText(r, 1), "-9.99");
    t.SetFloat(r, 1, -0.001);
    EXPECT_EQ(t.NumberText(r, 1), "0.00");
}

// A table saved onto a full disk: the dBase layer's failed write, and no file left; with room for
// the memo file alone, the memo file made for the table goes again with it.
TEST(DbfTable, OnAFullDiskSavingFailsAndLeavesNoFile) {
    // 8192 bytes are two 4 KiB pages, enough for the small memo file. The 100 records take 211
    // bytes each (deletion flag, 200 and 10), more than 21000 in all, so the table itself cannot
    // fit.
    for (const qint64 room : {qint64(0), qint64(8192)}) {
        SCOPED_TRACE(room);
        qor::file::testing::FullDisk disk(room);
        if (!disk.ready()) GTEST_SKIP() << disk.reason().toStdString();
        DbfTable t({{"CODE", 'C', 200, 0}, {"OBS", 'M', 10, 0}});
        for (int i = 0; i < 100; ++i) t.SetString(t.AppendRecord(), 0, QStringLiteral("ligne %1").arg(i));
        // One memo text is enough to make the table need a memo file.
        t.SetString(0, 1, QStringLiteral("mémo"));
        try {
            t.Save(disk.filePath("EXPORT.DBF"));
            // ADD_FAILURE lets the test go on to the check of the left files, where FAIL would
            // return at once.
            ADD_FAILURE() << "saved onto a full disk";
        } catch (const DbfError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("Fichier DBF invalide."));
        }
        EXPECT_EQ(disk.leftFiles(), QStringList());
    }
}

TEST(DbfTable, InvalidDefinitionsAreRefused) {
    // In order: a name of 19 characters where dBase allows 10, two names equal but for case, a
    // zero width, a text wider than 254, a number wider than 20, 4 decimals in a width of 5 (no
    // room for both a digit and the point), an unsupported type, and no field at all.
    const std::vector<std::vector<DbfField>> bad = {
        {{"NOMBEAUCOUPTROPLONG", 'C', 4, 0}},
        {{"A", 'C', 4, 0}, {"a", 'N', 4, 0}},
        {{"A", 'C', 0, 0}},
        {{"A", 'C', 255, 0}},
        {{"A", 'N', 21, 0}},
        {{"A", 'N', 5, 4}},
        {{"A", 'Y', 8, 0}},
        {},
    };
    for (const auto& fields : bad) EXPECT_THROW(DbfTable t(fields), DbfError);
}

TEST(DbfTable, FilesAreFoundWhateverTheirCase) {
    QTemporaryDir dir;
    // The content does not matter, as the lookup goes by name only.
    WriteFile(dir.filePath("Trecri.Dbf"), "x");
    // The result carries the name as it stands on disk, not as it was asked for, so it can be
    // opened on a case-sensitive file system.
    EXPECT_EQ(FindFileNoCase(dir.path(), "TRECRI.DBF"), dir.filePath("Trecri.Dbf"));
    EXPECT_EQ(FindFileNoCase(dir.path(), "trecri.dbf"), dir.filePath("Trecri.Dbf"));
    EXPECT_TRUE(FindFileNoCase(dir.path(), "trrefus.dbf").isEmpty());
}

TEST(DbfTable, TruncatedOrForeignFilesAreRefusedClearly) {
    QTemporaryDir dir;
    {
        DbfTable t({{"A", 'C', 4, 0}});
        t.AppendRecord();
        t.AppendRecord();
        t.Save(dir.filePath("T.DBF"));
    }
    QByteArray bytes = ReadFile(dir.filePath("T.DBF"));
    // A record takes 5 bytes, the deletion flag and 4 characters. Dropping 4 bytes therefore cuts
    // into the second record even if an end marker follows it, while the header still announces
    // two.
    WriteFile(dir.filePath("T.DBF"), bytes.left(bytes.size() - 4));
    try {
        DbfTable::Open(dir.filePath("T.DBF"));
        FAIL() << "a truncated table must not open";
    } catch (const DbfError& e) {
        // The message must name the truncation, so that the user can tell a cut file from one that
        // is no table.
        EXPECT_TRUE(e.text().contains("tronquée")) << e.what();
    }
    // These 11 bytes are shorter than the 32-byte header. A missing file must raise the same
    // exception type, so callers need to catch only one.
    WriteFile(dir.filePath("N.DBF"), "not a table");
    EXPECT_THROW(DbfTable::Open(dir.filePath("N.DBF")), DbfError);
    EXPECT_THROW(DbfTable::Open(dir.filePath("ABSENT.DBF")), DbfError);
}

TEST(DbfTable, DBase3MemosReadBackInDbfread) {
    QTemporaryDir dir;
    {
        DbfTable t({{"NOM", 'C', 8, 0}, {"NOTE", 'M', 10, 0}}, DbfLevel::DBase3);
        // The empty note sits between two real ones: it must read back as null, and the third
        // record must still find its own text.
        for (const char* note : {"première", "", "seconde\r\nnote"}) {
            const int r = t.AppendRecord();
            t.SetString(r, 1, QString::fromUtf8(note));
        }
        t.Save(dir.filePath("trois.dbf"));
    }
    // The memo file takes the lower case of the table's extension, which matters where file names
    // are case-sensitive.
    EXPECT_TRUE(QFile::exists(dir.filePath("trois.dbt")));
    const QJsonObject d = dumpWithDbfread(dir.filePath("trois.dbf"));
    const QJsonArray records = d["records"].toArray();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].toObject()["NOTE"].toString(), QString::fromUtf8("première"));
    EXPECT_TRUE(records[1].toObject()["NOTE"].isNull());
    EXPECT_EQ(records[2].toObject()["NOTE"].toString(), "seconde\r\nnote");
    // 0x83 marks a dBase III table with a memo file. Without the cast, a signed char would give
    // -125 and never equal it.
    EXPECT_EQ(static_cast<unsigned char>(ReadFile(dir.filePath("trois.dbf"))[0]), 0x83);
}
