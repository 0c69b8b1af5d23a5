// SQL over the dBase files of a folder: selects read the files as they are, updates rewrite the
// first file named keeping its own field descriptors, and values always pass as parameters.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "platform/dbf/dbf_error.h"
#include "platform/dbf/dbf_query.h"
#include "platform/dbf/dbf_table.h"
#include "support_python.h"

using namespace qor;
using namespace qor::dbf;
using namespace qor::dbf::testing;

namespace {

// A received set file written by another program: TRECRI.DBF (upper case), CP1252, two entries not
// yet received and one already received, plus a deleted record.
class TransferSet : public ::testing::Test {
  protected:
    // Each TEST_F gets a fixture object of its own, hence its own folder and a fresh TRECRI.DBF: a
    // test may change the file without disturbing the others.
    QTemporaryDir dir;
    QString trecri;

    void SetUp() override {
        // The script is the writer followed by these lines. The writer asserts that each value has
        // exactly the width of its field, which is why rec() right-aligns the numbers and pads the
        // texts with blanks.
        const QString script = QString::fromUtf8(kPythonDbfWriter) + QStringLiteral(R"PY(
import sys
d = sys.argv[1]
f = [('NUMECRIT', 'N', 11, 0), ('LIBELLE', 'C', 20, 0), ('MONTANT', 'N', 20, 4), ('DATECR', 'D', 8, 0),
     ('DEJA', 'L', 1, 0), ('CODE', 'C', 4, 0)]
def rec(n, lib, mt, dt, deja, code, deleted=False):
    return (deleted, [str(n).rjust(11).encode(), lib.encode('cp1252').ljust(20), mt.rjust(20).encode(),
                      dt.encode(), deja, code.encode().ljust(4)])
write_dbf(d + '/TRECRI.DBF', 0x03, 0x57, f, [
    rec(1, 'Mandat été', '1234.5600', '20180315', b'F', 'M'),
    rec(2, "L'école", '-10.0000', '20180401', b'F', 'T'),
    rec(3, 'Ancien', '5.0000', '20180102', b'T', 'M'),
    rec(4, 'Effacé', '9.0000', '20180102', b'F', 'M', deleted=True),
])
)PY");
        // Throws when Python fails, so a test does not go on without its table.
        RunPython(script, {dir.path()});
        trecri = dir.filePath("TRECRI.DBF");
    }
};

}  // namespace

TEST_F(TransferSet, SelectWithAParameterReadsTheMatchingRows) {
    TQueryDBF q;
    q.SetTablePath(dir.path());
    q.SetSQL("  select * from trecri.dbf where deja = :deja order by numecrit");  // file in another case
    // The statement spells the name :deja; parameters are found whatever the case.
    q.ParamByName("DEJA").SetAsBoolean(false);
    q.Open();
    ASSERT_TRUE(q.Active());
    // Numbers 1 and 2 match. Number 3 is already true, and number 4 is false but deleted.
    ASSERT_EQ(q.RecordCount(), 2);  // the deleted record is not read
    // The declared decimals decide between the two number types: N(11,0) comes back as Integer,
    // N(20,4) as Decimal.
    EXPECT_EQ(q.FieldByName("NUMECRIT").DataType(), db::FieldType::Integer);
    EXPECT_EQ(q.FieldByName("MONTANT").DataType(), db::FieldType::Decimal);
    EXPECT_EQ(q.FieldByName("DATECR").DataType(), db::FieldType::Date);
    EXPECT_EQ(q.FieldByName("DEJA").DataType(), db::FieldType::Boolean);
    EXPECT_EQ(q.FieldByName("LIBELLE").Info().size, 20);
    EXPECT_EQ(q.FieldByName("LIBELLE").AsString(), QString::fromUtf8("Mandat été"));
    // The raw value counts ten-thousandths: 1234.56 is 12345600.
    EXPECT_EQ(q.FieldByName("MONTANT").AsCurrency(), Currency::fromRaw(12345600));
    EXPECT_EQ(q.FieldByName("DATECR").AsDate(), QDate(2018, 3, 15));
    EXPECT_FALSE(q.FieldByName("DEJA").AsBoolean());
    q.Next();
    EXPECT_EQ(q.FieldByName("LIBELLE").AsString(), "L'école");
    EXPECT_EQ(q.FieldByName("MONTANT").AsCurrency(), Currency::fromUnits(-10));

    // A value is data, whatever it holds.
    q.Close();
    q.SetSQL("SELECT numecrit FROM TRECRI.DBF WHERE libelle = :lib OR code = :code");
    q.ParamByName("lib").SetAsString("L'école");
    // Pasted into the statement, this text would close the quote and make the condition true for
    // every row. Bound as a value it equals no CODE, so only the row matched by libelle comes
    // back.
    q.ParamByName("code").SetAsString("x' OR '1'='1");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("NUMECRIT").AsInteger(), 2);
}

TEST_F(TransferSet, UpdateRewritesTheFileKeepingItsFieldsAndLeavesTheQueryClosed) {
    const QByteArray before = ReadFile(trecri);
    TQueryDBF q;
    // The trailing blanks must not keep the folder from being found.
    q.SetTablePath(dir.path() + "  ");
    q.SetSQL("update trecri.dbf set deja = :deja");
    q.ParamByName("deja").SetAsBoolean(true);
    q.Actualiser();
    EXPECT_FALSE(q.Active());

    const QByteArray after = ReadFile(trecri);
    // An ASSERT, because the loop below reads both arrays at the same index.
    ASSERT_EQ(after.size(), before.size());
    // Header and descriptors are kept (the update date aside), and only the DEJA bytes of the two
    // live records that were false changed.
    const int headerLength = 32 + 6 * 32 + 1, recordLength = 1 + 11 + 20 + 20 + 8 + 1 + 4;
    // With the 225-byte header and 65-byte records, DEJA lies 60 bytes into a record: offsets 285
    // and 350 for the first two. The third record already holds T, and the deleted fourth one is
    // not touched by the update.
    const int dejaOffset = 1 + 11 + 20 + 20 + 8;
    std::vector<int> changed;
    for (int i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) changed.push_back(i);
    const std::vector<int> expected = {1, 2, 3, headerLength + dejaOffset,
                                       headerLength + recordLength + dejaOffset};
    EXPECT_EQ(changed, expected);

    // The file is read back by a program other than the code under test. dbfread leaves deleted
    // records out of its iteration, hence three rows and not four.
    const QString dump = RunPython(R"PY(
import sys, json
from dbfread import DBF
print(json.dumps([[r['NUMECRIT'], r['DEJA']] for r in DBF(sys.argv[1])]))
)PY",
                                   {trecri});
    // Compared as parsed JSON, so that Python's spacing does not matter.
    EXPECT_EQ(QJsonDocument::fromJson(dump.toUtf8()).array(),
              QJsonDocument::fromJson("[[1,true],[2,true],[3,true]]").array());

    // A double-quoted text, as the suite's statements write them.
    q.SetSQL("update trecri.dbf set code = \"R\" where numecrit = 2");
    q.Actualiser();
    // Record index 1 is number 2, and field 5 is CODE. The cell is 4 wide, but the text comes back
    // without its padding.
    EXPECT_EQ(DbfTable::Open(trecri)->AsString(1, 5), "R");
}

TEST_F(TransferSet, ValueThatDoesNotFitItsFieldIsRefusedAndTheFileKept) {
    const QByteArray before = ReadFile(trecri);
    // The widths at play: 123456789012 has 12 digits for 11 places; 1e18 needs 19 digits, a point
    // and 4 decimals, 24 characters for 20 places; 'TROPLONG' has 8 characters for a CODE of 4.
    const char* statements[] = {
        "update trecri.dbf set code = 'ABCDE'",           // text one character too long
        "update trecri.dbf set numecrit = 123456789012",  // integer too wide for N(11)
        "update trecri.dbf set montant = 1e18",           // amount too wide for N(20,4)
        "update trecri.dbf set datecr = 'demain'",        // not a date
        "update trecri.dbf set montant = 'abc'",          // not a number
        "update trecri.dbf set deja = 'peut-être'",       // not a logical
        "insert into trecri.dbf (numecrit, code) values (5, 'TROPLONG')",
    };
    for (const char* sql : statements) {
        TQueryDBF q;
        q.SetTablePath(dir.path());
        q.SetSQL(sql);
        EXPECT_THROW(q.Actualiser(), DbfError) << sql;
        // The whole file is compared, so a refused statement must not even move the update date or
        // the record count.
        EXPECT_EQ(ReadFile(trecri), before) << sql;
    }
}

TEST_F(TransferSet, InsertAndDeleteChangeTheRecords) {
    TQueryDBF q;
    q.SetTablePath(dir.path());
    // CODE is not in the list: an insert may name only some of the fields.
    q.SetSQL(
        "insert into trecri.dbf (numecrit, libelle, montant, datecr, deja) values (:n, :l, :m, :d, :deja)");
    q.ParamByName("n").SetAsInteger(7);
    q.ParamByName("l").SetAsString("Noël");
    q.ParamByName("m").SetAsCurrency(Currency::fromRaw(12345));
    q.ParamByName("d").SetAsDate(QDate(2019, 1, 1));
    q.ParamByName("deja").SetAsBoolean(false);
    q.Actualiser();
    // A logical field can stand alone as the condition. Number 3 is the one live record that holds
    // true, since number 7 was inserted with false.
    q.SetSQL("delete from trecri.dbf where deja");
    q.Actualiser();

    auto t = DbfTable::Open(trecri);
    ASSERT_EQ(t->RecordCount(), 4);  // 3 live + 1 deleted, minus number 3, plus number 7
    // Removing number 3 moves the later records down one place: the deleted number 4 goes from
    // index 3 to 2, and number 7 from 4 to 3. The deleted record is kept, still marked as such.
    EXPECT_EQ(t->AsInteger(0, 0), 1);
    EXPECT_EQ(t->AsInteger(1, 0), 2);
    EXPECT_TRUE(t->IsDeleted(2));
    EXPECT_EQ(t->AsInteger(3, 0), 7);
    EXPECT_EQ(t->AsString(3, 1), QString::fromUtf8("Noël"));
    // Read from the cell itself: 12345 ten-thousandths written with the four decimals of the
    // field.
    EXPECT_EQ(t->NumberText(3, 2), "1.2345");
    EXPECT_EQ(t->AsDate(3, 3), QDate(2019, 1, 1));
    EXPECT_FALSE(t->AsBoolean(3, 4));
}

TEST_F(TransferSet, CountComesBackAsAnInteger) {
    TQueryDBF q;
    q.SetTablePath(dir.path());
    q.SetSQL(
        "Select count(*) as nb, sum(montant) as total, max(libelle) as lib from trecri.dbf where code = :c");
    q.ParamByName("c").SetAsString("M");
    q.Open();
    EXPECT_EQ(q.FieldByName("nb").DataType(), db::FieldType::Integer);
    // Numbers 1 and 3 have code M. Number 4 has it too but is deleted, so it counts neither here
    // nor in the total, 1234.56 + 5 = 1239.56.
    EXPECT_EQ(q.FieldByName("nb").AsInteger(), 2);
    // Montant read as a plain column is Decimal, but its sum comes back as Float, so the amount
    // below is compared as a double.
    EXPECT_EQ(q.FieldByName("total").DataType(), db::FieldType::Float);
    EXPECT_DOUBLE_EQ(q.FieldByName("total").AsFloat(), 1239.56);
    EXPECT_EQ(q.FieldByName("lib").DataType(), db::FieldType::Text);
}

// Amounts come back as the decimal text of their cell, whatever a double would make of them: a
// value past fifteen significant digits and a cell holding more decimals than its field declares are
// read as written, never rounded; comparisons of the usual amounts and updates of other fields keep
// working and keep them.
TEST(DbfQueryAmounts, AmountsAreReadAsTheirExactText) {
    QTemporaryDir dir;
    // The second amount has 17 significant digits, and the third has six decimals in a field that
    // declares four. Both fit the 20 characters of the cell, so the writer accepts them.
    const QString script = QString::fromUtf8(kPythonDbfWriter) + QStringLiteral(R"PY(
import sys
d = sys.argv[1]
f = [('NUM', 'N', 4, 0), ('MONTANT', 'N', 20, 4), ('DEJA', 'L', 1, 0)]
rows = ['100.1235', '1234567890123.4567', '100.123456', '-0.0001', '922337203685.4775', '0.1000']
write_dbf(d + '/TRECRI.DBF', 0x03, 0x57, f,
          [(False, [str(i + 1).rjust(4).encode(), m.rjust(20).encode(), b'F']) for i, m in enumerate(rows)])
)PY");
    RunPython(script, {dir.path()});
    const std::vector<const char*> attendus = {"100.1235", "1234567890123.4567", "100.123456", "-0.0001",
                                               "922337203685.4775", "0.1000"};
    TQueryDBF q;
    q.SetTablePath(dir.path());
    // The order matters: the loop below walks the rows and the expected texts side by side.
    q.SetSQL("select num, montant from trecri.dbf order by num");
    q.Open();
    ASSERT_EQ(q.RecordCount(), static_cast<int>(attendus.size()));
    for (const char* attendu : attendus) {
        SCOPED_TRACE(attendu);
        EXPECT_EQ(q.FieldByName("montant").AsString(), QString::fromLatin1(attendu));
        q.Next();
    }
    q.First();
    q.Next();
    // The second row again, this time as a Currency: the exact value is expected on this path as
    // well as in the text.
    EXPECT_EQ(q.FieldByName("montant").AsCurrency(), Currency::parseDecimal(QStringLiteral("1234567890123.4567")).value());

    TQueryDBF positifs;
    positifs.SetTablePath(dir.path());
    positifs.SetSQL("select count(*) as nb from trecri.dbf where montant > 0");
    positifs.Open();
    // Five of the six amounts are positive; -0.0001 is the one left out.
    EXPECT_EQ(positifs.FieldByName("nb").AsInteger(), 5);

    TQueryDBF marque;
    marque.SetTablePath(dir.path());
    // No condition, so every record is rewritten in DEJA while its MONTANT cell must keep its
    // exact text, the six decimals of the third included.
    marque.SetSQL("update trecri.dbf set deja = :d");
    marque.ParamByName("d").SetAsBoolean(true);
    marque.Actualiser();
    const auto t = DbfTable::Open(dir.filePath("TRECRI.DBF"));
    for (int r = 0; r < t->RecordCount(); ++r) {
        EXPECT_EQ(t->NumberText(r, 1), std::string_view(attendus[static_cast<size_t>(r)]));
        EXPECT_TRUE(t->AsBoolean(r, 2));
    }

    // An amount given as a parameter is written as it is, however large.
    for (const char* montant : {"1234567890123.4567", "100.1235", "-98765432109.0001"}) {
        SCOPED_TRACE(montant);
        TQueryDBF maj;
        maj.SetTablePath(dir.path());
        maj.SetSQL("update trecri.dbf set montant = :m where num = 2");
        maj.ParamByName("m").SetAsCurrency(Currency::parseDecimal(QString::fromLatin1(montant)).value());
        maj.Actualiser();
        // Number 2 is record index 1. The table is opened anew on each pass, so the text checked
        // is the one that reached the disk.
        EXPECT_EQ(DbfTable::Open(dir.filePath("TRECRI.DBF"))->NumberText(1, 1), std::string_view(montant));
    }
}

TEST_F(TransferSet, FileNamesMustBePlainNamesOfTheFolder) {
    QDir(dir.path()).mkpath("sub");
    // A real table is put in the subfolder, so that the refusal of sub/other.dbf is due to its
    // path and not to a missing file.
    QFile::copy(trecri, dir.filePath("sub/OTHER.DBF"));
    struct Case {
        // Null stands for the fixture's folder; an empty text is passed on as it is, to test a
        // folder that was not given.
        const char* folder;
        const char* sql;
        const char* message;
    };
    const QString d = dir.path();
    // The name with a comma is expected to be reported as not found, not read as two tables. The
    // last statement holds a delete after its select, and the comparison at the end shows that the
    // delete did not run.
    const std::vector<Case> cases = {
        {"", "select * from trecri.dbf", "non renseigné"},
        {nullptr, "select * from sub/other.dbf", "refusé"},
        {nullptr, "select * from ../trecri.dbf", "refusé"},
        {nullptr, "select * from trecri.dbf,trecri.dbf", "introuvable"},
        {nullptr, "select * from absent.dbf", "introuvable"},
        {nullptr, "select * from trecri.dbf where", "Erreur SQL"},
        {nullptr, "select * from trecri.dbf; delete from trecri.dbf", "une seule instruction"},
    };
    const QByteArray before = ReadFile(trecri);
    for (const Case& c : cases) {
        TQueryDBF q;
        q.SetTablePath(c.folder ? QString(c.folder) : d);
        q.SetSQL(c.sql);
        try {
            q.Open();
            ADD_FAILURE() << c.sql;
        } catch (const DbfError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.message))) << c.sql << ": " << e.what();
        }
        // A failed Open must leave the query closed, with no rows of a half-read result.
        EXPECT_FALSE(q.Active());
    }
    EXPECT_EQ(ReadFile(trecri), before);
}

TEST(DbfQuery, ParametersAreReadOutsideQuotesAndComments) {
    // Left out are the names inside either kind of quotes, in both kinds of comments, and the one
    // after a double colon. :A and :a are one parameter, listed under its first spelling.
    const auto names = TQueryDBF::ParameterNames(
        "select ':no', \":non\" from t.dbf -- :comment\n where a = :A and b = :b /* :x */ and c = :a and "
        "d::int");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "A");
    EXPECT_EQ(names[1], "b");
    TQueryDBF q;
    q.SetSQL("select * from t.dbf where a = :a");
    q.ParamByName("a").SetAsInteger(3);
    // The new statement still names :a, so the value given before must remain; :b is added beside
    // it.
    q.SetSQL("select * from t.dbf where a = :a and b = :b");
    EXPECT_EQ(*q.ParamByName("a").GetValue().get<std::int64_t>(), 3);  // kept across the change
    // An unknown name raises the dataset's own error and not a DbfError.
    EXPECT_THROW(q.ParamByName("c"), db::DatasetError);
}

TEST(DbfQuery, TemporaryNamesAreFreeNamesOfTheFolder) {
    QTemporaryDir dir;
    const QString name = TQueryDBF::NomDbfTemporaire(dir.path());
    EXPECT_TRUE(name.startsWith(dir.path()));
    EXPECT_TRUE(name.endsWith(".tmp"));
    EXPECT_FALSE(QFile::exists(name));
    // The first name was not created on the disk, so the second call cannot differ merely by
    // finding it taken: the names must differ by themselves.
    EXPECT_NE(name, TQueryDBF::NomDbfTemporaire(dir.path()));
}
