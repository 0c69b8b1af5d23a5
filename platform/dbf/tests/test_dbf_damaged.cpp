// Damaged dBase tables and memo files, built byte by byte: each is refused with an error naming the
// table (or the memo file) and the field at fault, no value is read outside its own bytes (these
// tests also run under AddressSanitizer), and no file is written or left behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/dbf/dbf_error.h"
#include "platform/dbf/dbf_query.h"
#include "platform/dbf/dbf_table.h"
#include "support_python.h"

using namespace qor;
using namespace qor::dbf;
using namespace qor::dbf::testing;

namespace {

struct RawField {
    const char* name;
    char type;
    int length;
    int decimals;
};

// Writes the low `bytes` bytes of v, lowest first, over bytes that must already be in b: the value
// 65 in 2 bytes becomes 0x41 0x00. Higher bytes of v are dropped.
void putLe(QByteArray& b, qsizetype at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A table as another program might have written it, every header value under the test's control.
struct RawTable {
    std::uint8_t version = 0x03;
    std::vector<RawField> fields;
    std::vector<QByteArray> records;  // each record's values, without the deletion flag
    int recordLengthDelta = 0;        // added to the true record length
    int headerLengthDelta = 0;        // added to the true header length
    // 64 bits wide, so that a count such as 0xFFFFFFF0 stays positive and is not taken for the -1
    // that asks for the true count.
    std::int64_t declaredCount = -1;  // the record count written (-1: the true one)
    int cutBytes = 0;                 // bytes removed from the end of the file
    QByteArray memo;                  // the .dbt file, when not empty

    // Lays the file out with its true sizes; the two deltas and declaredCount alter only what the
    // header announces. A case can thus make the header disagree with the bytes that follow it.
    QByteArray Bytes() const {
        int width = 0;
        for (const RawField& f : fields) width += f.length;
        // 32 bytes of header, 32 per field and one end mark: a table of one field gives 65.
        const int headerLength = 32 + 32 * static_cast<int>(fields.size()) + 1;
        QByteArray b(32, '\0');
        b[0] = static_cast<char>(version);
        b[1] = 119;
        b[2] = 3;
        b[3] = 14;
        putLe(b, 4, static_cast<std::uint32_t>(declaredCount < 0 ? records.size() : declaredCount), 4);
        putLe(b, 8, static_cast<std::uint32_t>(headerLength + headerLengthDelta), 2);
        putLe(b, 10, static_cast<std::uint32_t>(width + 1 + recordLengthDelta), 2);
        // The language byte, at the same offset where the Python writer puts its own (12 + 17 =
        // 29).
        b[29] = 0x03;
        for (const RawField& f : fields) {
            QByteArray d(32, '\0');
            const QByteArray name(f.name);
            // Replaces as many bytes as the name holds, so the descriptor stays 32 bytes long and
            // the rest of the name area stays zero. An empty name leaves its first byte zero,
            // which is the nameless field of one case.
            d.replace(0, name.size(), name);
            d[11] = f.type;
            // A width above 127 does not fit a signed char: 254 is stored as the byte 0xFE, which
            // a reader must take as unsigned.
            d[16] = static_cast<char>(f.length);
            d[17] = static_cast<char>(f.decimals);
            b += d;
        }
        b += '\x0D';
        // The blank is the flag of a live record. The values are not checked against the widths
        // here, so each case must supply a record as long as its fields.
        for (const QByteArray& r : records) b += ' ' + r;
        b += '\x1A';
        // The end mark goes first: with cutBytes = 3 and a last record "EFGH", the mark, the H and
        // the G are removed and the file ends in "EF".
        b.chop(cutBytes);
        return b;
    }
};

// A dBase IV memo file: header (next free block, block size) and entries from block 1.
QByteArray memoFile(std::uint32_t nextFree, std::uint32_t blockSize, const std::vector<QByteArray>& entries) {
    // The header fills block 0, so the first entry starts at offset 512. Entries are laid out on
    // 512-byte blocks whatever blockSize announces, which lets a case declare 100 without moving
    // them.
    QByteArray m(512, '\0');
    putLe(m, 0, nextFree, 4);
    putLe(m, 20, blockSize, 2);
    for (const QByteArray& e : entries) {
        // The size is given because the literal holds a zero byte, where a plain C string would
        // end.
        QByteArray entry("\xFF\xFF\x08\x00", 4);
        entry += QByteArray(4, '\0');
        // The stored length counts the 8 bytes in front of the text as well: "note" is written as
        // 12.
        putLe(entry, 4, static_cast<std::uint32_t>(e.size() + 8), 4);
        entry += e;
        // The outer remainder matters when an entry already fills its blocks exactly: the padding
        // is then 0 and not a further 512 bytes. An entry of 12 bytes gets 500.
        entry += QByteArray(static_cast<qsizetype>((512 - entry.size() % 512) % 512), '\0');
        m += entry;
    }
    return m;
}

RawTable table(std::uint8_t version, std::vector<RawField> fields, std::vector<QByteArray> records) {
    RawTable t;
    t.version = version;
    t.fields = std::move(fields);
    t.records = std::move(records);
    return t;
}

// Works on its own copy and returns it, so that a case can be written as one expression inside the
// list.
RawTable changed(RawTable t, const std::function<void(RawTable&)>& change) {
    change(t);
    return t;
}

// One live record with CODE "A1" and a memo reference in NOTE, which is field index 1 for the
// actions below. notePointer must be 10 characters long to fill the field, right-aligned as in "
// 1".
RawTable memoTable(const QByteArray& notePointer, const QByteArray& memo) {
    RawTable t;
    t.version = 0x8B;
    t.fields = {{"CODE", 'C', 4, 0}, {"NOTE", 'M', 10, 0}};
    t.records = {"A1  " + notePointer};
    t.memo = memo;
    return t;
}

// Hidden files are listed too, so a temporary file left under a dotted name would show. The fixed
// order lets two listings be compared directly.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace

// Each case goes through the same steps: write the files, run the action and look for the expected
// parts in its error, run the SQL statement over the same table, then compare the files and the
// folder listing with what they were before.
TEST(DbfDamaged, MalformedTablesAndMemosAreRefusedNamingTheFaultAndNothingIsWritten) {
    const auto openOnly = [](const QString& path) { DbfTable::Open(path); };
    // For faults in a memo reference or entry: the table itself opens, and the error is expected
    // once NOTE of the first record is read.
    const auto readMemo = [](const QString& path) { DbfTable::Open(path)->AsString(0, 1); };
    // The existing note must still be readable, since only the allocation of a new entry is at
    // fault. The error is checked here, then passed on so that the loop below can check its text;
    // if SetString accepted the value, the loop would report the case as accepted.
    const auto writeMemo = [](const QString& path) {
        auto t = DbfTable::Open(path);
        const QString before = t->AsString(0, 1);
        try {
            t->SetString(0, 1, QStringLiteral("nouvelle note"));
        } catch (const DbfError&) {
            EXPECT_EQ(t->AsString(0, 1), before);
            t->Save();  // the refused value is not in the table: saving leaves both files as they were
            throw;
        }
    };
    // Block 0 is the header and block 1 holds "note", so the next free block is 2 and the file is
    // 1024 bytes long.
    const QByteArray goodMemo = memoFile(2, 512, {"note"});

    struct Case {
        const char* what;
        RawTable table;
        std::function<void(const QString&)> act;
        QStringList expected;  // in the error's text
        const char* sql;       // a statement over the table that must be refused as well
    };
    // The name is in lower case while the file is ABIME.DBF, so the statement also goes through
    // the lookup that ignores case.
    const char* const kDelete = "delete from abime.dbf";
    // The figures in the expected texts follow from Bytes(). CODE of width 4 plus the deletion
    // flag makes a record of 5, announced as 6 with a delta of 1; one field makes a header of 65,
    // announced as 64 with a delta of -1. In the last case 0xFFFFFFF0 reads as 4294967280.
    std::vector<Case> cases = {
        {"date of width 2 before another field",
         table(0x03, {{"DATEDOC", 'D', 2, 0}, {"CODE", 'C', 6, 0}}, {"20190101"}),
         openOnly, {"ABIME.DBF", "le champ DATEDOC (type D) a la largeur 2 au lieu de 8"}, kDelete},
        {"date of width 1 at the record's end",
         table(0x03, {{"CODE", 'C', 3, 0}, {"JOUR", 'D', 1, 0}}, {"ABC2"}),
         openOnly, {"ABIME.DBF", "JOUR", "largeur 1"}, kDelete},
        {"logical of width 0",
         table(0x03, {{"DEJA", 'L', 0, 0}, {"CODE", 'C', 2, 0}}, {"TT"}),
         openOnly, {"ABIME.DBF", "DEJA", "largeur 0"}, kDelete},
        {"auto-increment of width 1",
         table(0x8B, {{"NUMERO", '+', 1, 0}, {"CODE", 'C', 3, 0}}, {"\x01" "ABC"}),
         openOnly, {"ABIME.DBF", "NUMERO", "largeur 1"}, kDelete},
        {"integer of width 2",
         table(0x03, {{"ENTIER", 'I', 2, 0}}, {QByteArray("\x01\x00", 2)}),
         openOnly, {"ABIME.DBF", "ENTIER"}, kDelete},
        {"number of width 0", table(0x03, {{"MONTANT", 'N', 0, 0}, {"CODE", 'C', 2, 0}}, {"12"}),
         openOnly, {"ABIME.DBF", "MONTANT"}, kDelete},
        {"number wider than 20", table(0x03, {{"MONTANT", 'N', 21, 0}}, {QByteArray(21, '1')}),
         openOnly, {"ABIME.DBF", "MONTANT", "21,0"}, kDelete},
        {"number with as many decimals as its width", table(0x03, {{"TAUX", 'F', 4, 4}}, {"1234"}),
         openOnly, {"ABIME.DBF", "TAUX", "4,4"}, kDelete},
        {"text of width 0", table(0x03, {{"VIDE", 'C', 0, 0}, {"CODE", 'C', 2, 0}}, {"AB"}),
         openOnly, {"ABIME.DBF", "VIDE"}, kDelete},
        {"memo pointer of 4 bytes in a dBase IV table",
         changed(table(0x8B, {{"NOTE", 'M', 4, 0}}, {QByteArray("\x01\x00\x00\x00", 4)}),
                 [&](RawTable& t) { t.memo = goodMemo; }),
         openOnly, {"ABIME.DBF", "NOTE", "largeur 4"}, kDelete},
        {"type this reader does not know", table(0x03, {{"BIZARRE", 'Q', 4, 0}}, {"ABCD"}),
         openOnly, {"ABIME.DBF", "BIZARRE", "(type Q) est d'un type non géré"}, kDelete},
        {"type that is a control character", table(0x03, {{"BIZARRE", '\x01', 4, 0}}, {"ABCD"}),
         openOnly, {"ABIME.DBF", "BIZARRE", "0x01"}, kDelete},
        {"field without a name", table(0x03, {{"", 'C', 2, 0}}, {"AB"}),
         openOnly, {"ABIME.DBF", "n° 1"}, kDelete},
        {"record length one more than the fields",
         changed(table(0x03, {{"CODE", 'C', 4, 0}}, {"ABCDE", "FGHIJ"}), [](RawTable& t) { t.recordLengthDelta = 1; }),
         openOnly, {"ABIME.DBF", "longueur d'enregistrement annoncée (6)", "(5)"}, kDelete},
        {"record length one less than the fields",
         changed(table(0x03, {{"CODE", 'C', 4, 0}, {"JOUR", 'D', 8, 0}}, {"ABCD20190101"}),
                 [](RawTable& t) { t.recordLengthDelta = -1; }),
         openOnly, {"ABIME.DBF", "longueur d'enregistrement"}, kDelete},
        {"header length cutting off the end of the descriptors",
         changed(table(0x03, {{"CODE", 'C', 4, 0}}, {"ABCD"}), [](RawTable& t) { t.headerLengthDelta = -1; }),
         openOnly, {"ABIME.DBF", "longueur d'en-tête annoncée (64 octets)"}, kDelete},
        {"header length beyond the file",
         changed(table(0x03, {{"CODE", 'C', 4, 0}}, {"ABCD"}), [](RawTable& t) { t.headerLengthDelta = 4000; }),
         openOnly, {"ABIME.DBF", "en-tête invalide"}, kDelete},
        {"file cut in its last record",
         changed(table(0x03, {{"CODE", 'C', 4, 0}}, {"ABCD", "EFGH"}), [](RawTable& t) { t.cutBytes = 3; }),
         openOnly, {"ABIME.DBF", "tronquée"}, kDelete},
        {"record count of four billion",
         changed(table(0x03, {{"CODE", 'C', 4, 0}}, {"ABCD"}), [](RawTable& t) { t.declaredCount = 0xFFFFFFF0; }),
         openOnly, {"ABIME.DBF", "tronquée"}, kDelete},
        {"memo pointer past the end of the memo file", memoTable("        99", goodMemo),
         readMemo, {"ABIME.DBT", "bloc 99", "champ NOTE, enregistrement 1", "hors du fichier"}, kDelete},
        {"memo entry whose length runs past the end of the file",
         memoTable("         1", [&] {
             // Works on a copy, as other cases share goodMemo. Offset 512 + 4 is the length of the
             // entry in block 1; the new value runs far beyond the 1024 bytes of the file.
             QByteArray m = goodMemo;
             putLe(m, 512 + 4, 0x7FFFFFF0, 4);
             return m;
         }()),
         readMemo, {"ABIME.DBT", "bloc 1", "champ NOTE"}, kDelete},
        {"memo pointer that is not a number", memoTable("      1x2 ", goodMemo),
         readMemo, {"NOTE", "1x2"}, kDelete},
        {"memo block size that is not a multiple of 64", memoTable("         1", memoFile(2, 100, {"note"})),
         openOnly, {"ABIME.DBT", "taille de bloc invalide (100 octets)"}, kDelete},
        {"huge next free block in the memo header", memoTable("         1", memoFile(0xFFFFFFF0u, 512, {"note"})),
         writeMemo, {"ABIME.DBT", "prochain bloc libre (4294967280)"}, "update abime.dbf set note = 'autre'"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that nothing written for one case can be found by the
        // next.
        QTemporaryDir dir;
        const QString path = dir.filePath("ABIME.DBF");
        const QByteArray bytes = c.table.Bytes();
        WriteFile(path, bytes);
        if (!c.table.memo.isEmpty()) WriteFile(dir.filePath("ABIME.DBT"), c.table.memo);
        // Taken once both files are in place and before the action runs, so that any file added or
        // removed later makes the last comparison fail.
        const QStringList files = filesIn(dir.path());

        try {
            c.act(path);
            ADD_FAILURE() << "accepted";
        } catch (const DbfError& e) {
            for (const QString& part : c.expected) EXPECT_TRUE(e.text().contains(part)) << e.what();
        }
        TQueryDBF q;
        q.SetTablePath(dir.path());
        q.SetSQL(QString::fromUtf8(c.sql));
        // The query layer must let the table's error through as a DbfError, before it has
        // rewritten anything.
        EXPECT_THROW(q.Actualiser(), DbfError);

        EXPECT_EQ(ReadFile(path), bytes);
        // Cases without a memo have no .dbt file, and ReadFile throws when a file cannot be
        // opened.
        if (!c.table.memo.isEmpty()) {
            EXPECT_EQ(ReadFile(dir.filePath("ABIME.DBT")), c.table.memo);
        }
        EXPECT_EQ(filesIn(dir.path()), files);
    }
}

// The widths at the edges of their ranges, a header with bytes after its end mark (as Visual
// FoxPro writes), and 4-byte integers: these tables are sound and still read and save unchanged.
TEST(DbfDamaged, SoundTablesAtTheEdgesOfTheWidthsStillOpenAndSaveUnchanged) {
    QTemporaryDir dir;
    RawTable edges;
    // These widths add up to 254 + 1 + 20 + 1 + 4 + 8 + 1 = 289, so a record takes 290 bytes with
    // its flag. That needs both bytes of the record length in the header.
    edges.fields = {{"LONG", 'C', 254, 0}, {"UN", 'C', 1, 0}, {"GRAND", 'N', 20, 19}, {"PETIT", 'N', 1, 0},
                    {"ENTIER", 'I', 4, 0}, {"JOUR", 'D', 8, 0}, {"DEJA", 'L', 1, 0}};
    // The N(20,19) value is a point and 19 digits, with no room for a leading zero. The integer is
    // stored lowest byte first, so FE FF FF FF reads as -2.
    edges.records = {QByteArray(254, 'x') + "y" + ".1234567890123456789" + "7" + QByteArray("\xFE\xFF\xFF\xFF", 4) +
                     "20240229" + "T"};
    const QString path = dir.filePath("BORDS.DBF");
    WriteFile(path, edges.Bytes());
    auto t = DbfTable::Open(path);
    // This one-character field follows the 254-byte one, so a width misread there would shift it
    // and every later value.
    EXPECT_EQ(t->AsString(0, 1), "y");
    EXPECT_EQ(t->AsInteger(0, 3), 7);
    EXPECT_EQ(t->AsInteger(0, 4), -2);
    EXPECT_EQ(t->AsDate(0, 5), QDate(2024, 2, 29));
    EXPECT_TRUE(t->AsBoolean(0, 6));
    // Nothing was set since Open, so the update date in the header must stay as it was too.
    t->Save();
    EXPECT_EQ(ReadFile(path), edges.Bytes());

    // Extra header bytes after the descriptors' end mark: the records start where the header says.
    RawTable padded;
    padded.fields = {{"CODE", 'C', 2, 0}};
    padded.records = {"AB"};
    QByteArray bytes = padded.Bytes();
    // Offset 65 is just after the end mark. The announced length must grow by the same 263 bytes,
    // to 328, or the records would be looked for inside the padding.
    bytes.insert(32 + 32 + 1, QByteArray(263, '\0'));
    putLe(bytes, 8, 32 + 32 + 1 + 263, 2);
    WriteFile(path, bytes);
    t = DbfTable::Open(path);
    EXPECT_EQ(t->AsString(0, 0), "AB");
    t->Save();
    EXPECT_EQ(ReadFile(path), bytes);
}
