// Extraction files: the XML envelope read by xmllint and python, the dBase table read by dbfread,
// and the edge cases of the writers (no row, rename list, field order, current row kept, invalid
// names, day counts).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "framework/extraction_writer.h"
#include "platform/file/testing/full_disk.h"

using namespace qor;

namespace {

// Small in-memory datasets go through ExportXML, ExportDBF and ExtractionDocument, and the files
// produced are read back by independent tools, so a mistake shared by writer and reader cannot
// hide. MemoryDataset plays the part of a query result: Fill opens the filling with the columns,
// adds the cells row by row and closes it, in that order. parseXml and readDbf run python scripts
// that print JSON, which is compared with JSON literals built by arr(). The failure cases check
// the exception as well as what is left in the folder.
class MemoryDataset : public db::Dataset {
  public:
    using Row = std::vector<std::optional<std::string>>;
    void Fill(std::vector<db::ColumnInfo> columns, const std::vector<Row>& rows) {
        BeginFill(std::move(columns));
        for (const Row& row : rows) {
            for (const auto& cell : row) {
                // An empty optional becomes a null cell, which is not the same as an empty text: a
                // null number must come out blank and not as 0.
                if (cell)
                    AddCell(cell->data(), cell->size());
                else
                    AddNullCell();
            }
            AddRow();
        }
        EndFill();
    }
};

// Leaves autoIncrement at its default; the test that needs it sets the flag on the returned
// column.
db::ColumnInfo col(const char* name, db::FieldType type, int size = 0, int decimals = 0) {
    db::ColumnInfo c;
    c.name = QString::fromUtf8(name);
    c.type = type;
    c.size = size;
    c.decimals = decimals;
    return c;
}

// A commitments list as a window would show it.
void fillCommitments(MemoryDataset& ds) {
    // Values picked for the edges: 5000000000 does not fit in 32 bits, the texts hold accents and
    // XML's special characters, one timestamp falls at noon and the other at midnight, and the
    // third row is null except for its number.
    ds.Fill({col("NUMEROENGAGEMENT", db::FieldType::Integer, 20), col("LIBELLE", db::FieldType::Text, 30),
             col("MONTANT", db::FieldType::Decimal, 15, 2), col("TAUX", db::FieldType::Float, 20),
             col("SOLDE", db::FieldType::Boolean, 1), col("DATE_ENG", db::FieldType::Date, 10),
             col("CREE_LE", db::FieldType::DateTime, 19)},
            {{"5000000000", "Fournitures élèves", "1234.50", "0.1", "1", "2019-01-01", "2019-01-01 12:00:00"},
             {"2", "L'école & <cantine>", "-10.00", "33.333333333333336", "0", "2018-12-31",
              "2018-12-31 00:00:00"},
             {"3", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}});
}

// The timestamp is fixed so that files can be compared, and its one-digit day, month, hour, minute
// and second show the padding with zeros.
ExtractionEnvelope envelope() {
    ExtractionEnvelope e;
    e.module = "";
    e.establishment = "0751234K";
    e.exercise = 2019;
    e.timestamp = QDateTime(QDate(2019, 3, 4), QTime(9, 5, 7));
    return e;
}

// Returns what the script prints. A script that fails is reported with its error output but does
// not stop the test, so the JSON checks after it may fail too.
QString python(const QString& script, const QStringList& args) {
    QProcess p;
    p.start("/usr/bin/python3", QStringList{"-c", script} + args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The XML file as python's parser reads it: [[tag, text or children]...].
QJsonArray parseXml(const QString& path) {
    // An element with children gives the list of its converted children, and one without gives its
    // text or "". Attributes are not returned, so they need another check.
    const char* script = R"PY(
import sys, json, xml.etree.ElementTree as ET
def conv(e):
    kids = list(e)
    return [e.tag, [conv(k) for k in kids] if kids else (e.text or '')]
print(json.dumps(conv(ET.parse(sys.argv[1]).getroot())))
)PY";
    return QJsonDocument::fromJson(python(script, {path}).toUtf8()).array();
}

QJsonObject readDbf(const QString& path) {
    // JSON has no type for raw bytes, so binary cells are printed in hexadecimal: the bytes 1 and
    // 2 become "0102".
    const char* script = R"PY(
import sys, json, datetime
from dbfread import DBF
t = DBF(sys.argv[1])
conv = lambda v: v.hex() if isinstance(v, bytes) else v
print(json.dumps({'fields': [[f.name, f.type, f.length, f.decimal_count] for f in t.fields],
                  'records': [[conv(v) for v in r.values()] for r in t]}))
)PY";
    return QJsonDocument::fromJson(python(script, {path}).toUtf8()).object();
}

// Text that is not valid JSON gives an empty array, so a typing error in an expected value shows
// up as a comparison with [].
QJsonArray arr(const char* json) {
    return QJsonDocument::fromJson(json).array();
}

}  // namespace

TEST(ExtractionWriter, XmlExtractionIsWellFormedUtf16WithItsEnvelope) {
    QTemporaryDir dir;
    MemoryDataset ds;
    fillCommitments(ds);
    // A row other than the first or the last, so that an export which leaves the cursor at either
    // end is noticed.
    ds.SetRecNo(2);
    const QString path = dir.filePath("engagements.xml");
    ASSERT_TRUE(ExportXML(path, "ENGAGEMENTS", ds, {}, {}, envelope()));
    EXPECT_EQ(ds.RecNo(), 2);  // the current row is kept

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE<\0?\0x\0m\0l\0"));
    // Skips the two bytes of the byte order mark; what remains is two bytes per UTF-16 unit, hence
    // the division.
    EXPECT_TRUE(
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2)
            .startsWith("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<EXTRACTION_QOR>\n  <PARAMETRES>"));
    QProcess lint;
    // A second opinion on well-formedness, from a parser other than python's.
    lint.start("xmllint", {"--noout", path});
    lint.waitForFinished();
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();

    const QJsonArray root = parseXml(path);
    // parseXml gives [tag, children], so root[1][0] is the envelope and root[1][1] the list with
    // its rows.
    EXPECT_EQ(root[0].toString(), "EXTRACTION_QOR");
    EXPECT_EQ(root[1].toArray()[0].toArray(),
              arr(R"(["PARAMETRES", [["MODULE", ""], ["EXTRACTION", "ENGAGEMENTS"], ["VERSION", "1.1"],
                   ["ETABLISSEMENT", "0751234K"], ["EXERCICE", "2019"], ["HORODATAGE", "04/03/2019 09:05:07"]]])"));
    const QJsonArray list = root[1].toArray()[1].toArray();
    EXPECT_EQ(list[0].toString(), "ENGAGEMENTS");
    const QJsonArray rows = list[1].toArray();
    ASSERT_EQ(rows.size(), 3);
    // The decimal loses its trailing zero, 1234.50 giving 1234.5, the boolean is written as a
    // French word, and dates put the day first.
    EXPECT_EQ(rows[0].toArray(),
              arr(R"(["ENGAGEMENTS", [["NUMEROENGAGEMENT", "5000000000"], ["LIBELLE", "Fournitures élèves"],
        ["MONTANT", "1234.5"], ["TAUX", "0.1"], ["SOLDE", "Vrai"], ["DATE_ENG", "01/01/2019"], ["CREE_LE", "01/01/2019 12:00:00"]]])"));
    // The float is cut to 15 significant digits, and a timestamp at midnight loses its time:
    // 2018-12-31 00:00:00 is written as 31/12/2018. The label comes back with its & and < intact,
    // so they were escaped in the file.
    EXPECT_EQ(rows[1].toArray(),
              arr(R"(["ENGAGEMENTS", [["NUMEROENGAGEMENT", "2"], ["LIBELLE", "L'école & <cantine>"],
        ["MONTANT", "-10"], ["TAUX", "33.3333333333333"], ["SOLDE", "Faux"], ["DATE_ENG", "31/12/2018"], ["CREE_LE", "31/12/2018"]]])"));
    // Null cells keep their element, with no content, so each row has the same set of fields.
    EXPECT_EQ(rows[2].toArray(),
              arr(R"(["ENGAGEMENTS", [["NUMEROENGAGEMENT", "3"], ["LIBELLE", ""], ["MONTANT", ""],
        ["TAUX", ""], ["SOLDE", ""], ["DATE_ENG", ""], ["CREE_LE", ""]]])"));
}

TEST(ExtractionWriter, RenameListAndFieldOrder) {
    QTemporaryDir dir;
    MemoryDataset ds;
    fillCommitments(ds);
    // Entries read "field=new name" and are matched by name, whatever their position.
    const QStringList renames = {"LIBELLE=OBJET", "NUMEROENGAGEMENT=NUMERO"};  // not in the fields' order
    // Here the field list decides both the choice and the order: MONTANT comes first although the
    // dataset has it third, and the new name for LIBELLE goes unused because that field is not
    // selected.
    ASSERT_TRUE(
        ExportXML(dir.filePath("a.xml"), "ENG", ds, renames, {"MONTANT", "NUMEROENGAGEMENT"}, envelope()));
    const QJsonArray row =
        parseXml(dir.filePath("a.xml"))[1].toArray()[1].toArray()[1].toArray()[0].toArray();
    EXPECT_EQ(row, arr(R"(["ENG", [["MONTANT", "1234.5"], ["NUMERO", "5000000000"]]])"));

    // With no field list, the rename list selects the columns: of the seven fields just the
    // renamed one is written.
    ASSERT_TRUE(ExportDBF(dir.filePath("a.dbf"), ds, {}, {"NUMEROENGAGEMENT=NUMERO"}));
    const QJsonObject single = readDbf(dir.filePath("a.dbf"));
    EXPECT_EQ(single["fields"].toArray(), arr(R"([["NUMERO", "N", 11, 0]])"));
    EXPECT_EQ(single["records"].toArray(), arr("[[5000000000], [2], [3]]"));

    ASSERT_TRUE(ExportDBF(dir.filePath("b.dbf"), ds, {}, renames));
    const QJsonObject two = readDbf(dir.filePath("b.dbf"));
    // The columns follow the dataset's order and not the rename list's, so NUMERO comes before
    // OBJET. The text column is one wider than its field, 30 giving 31.
    EXPECT_EQ(two["fields"].toArray(), arr(R"([["NUMERO", "N", 11, 0], ["OBJET", "C", 31, 0]])"));
    EXPECT_EQ(two["records"].toArray()[0].toArray(), arr(R"([5000000000, "Fournitures élèves"])"));
}

TEST(ExtractionWriter, DbaseExtractionReadsBackInDbfread) {
    QTemporaryDir dir;
    MemoryDataset ds;
    fillCommitments(ds);
    ds.SetRecNo(3);
    const QString path = dir.filePath("Engagements Liste.dbf");
    // Records the calls that a progress window would receive. The start value -1 tells a missing
    // Open from an Open with 0.
    struct Progress : ExtractionProgress {
        int max = -1, steps = 0;
        bool closed = false;
        void Open(int maximum, const QString&) override { max = maximum; }
        void Step(const QString&) override { ++steps; }
        void Close() override { closed = true; }
    } progress;
    ASSERT_TRUE(ExportDBF(path, ds, {}, {}, "Extraction", &progress));
    EXPECT_EQ(ds.RecNo(), 3);
    // Three rows give a maximum of 3 and as many steps, and the window is closed at the end.
    EXPECT_EQ(progress.max, 3);
    EXPECT_EQ(progress.steps, 3);
    EXPECT_TRUE(progress.closed);

    const QJsonObject d = readDbf(path);
    // Column names are cut to ten characters, NUMEROENGAGEMENT giving NUMEROENGA. Dates have no
    // date type here: they take the same N(20,4) as decimals and floats.
    EXPECT_EQ(d["fields"].toArray(),
              arr(R"([["NUMEROENGA", "N", 11, 0], ["LIBELLE", "C", 31, 0], ["MONTANT", "N", 20, 4],
        ["TAUX", "N", 20, 4], ["SOLDE", "L", 1, 0], ["DATE_ENG", "N", 20, 4], ["CREE_LE", "N", 20, 4]])"));
    const QJsonArray records = d["records"].toArray();
    ASSERT_EQ(records.size(), 3);
    // Dates are stored as day counts from 30 December 1899: 1 January 2019 is 43466, and noon adds
    // half a day, giving 43466.5.
    EXPECT_EQ(records[0].toArray(),
              arr(R"([5000000000, "Fournitures élèves", 1234.5, 0.1, true, 43466.0, 43466.5])"));
    // Four decimals are kept, so 33.333333333333336 reads back as 33.3333. Midnight adds nothing,
    // and the date and the timestamp are both 43465.
    EXPECT_EQ(records[1].toArray(),
              arr(R"([2, "L'école & <cantine>", -10.0, 33.3333, false, 43465.0, 43465.0])"));
    // A null text reads back as an empty string, since a character column holds nothing but spaces
    // then; the other types do come back as null.
    EXPECT_EQ(records[2].toArray(), arr(R"([3, "", null, null, null, null, null])"));
}

// The table is named after the chosen file with ".dbf", in its folder; small integers take their
// narrow width while their values fit it, and one that does not is refused rather than cut.
TEST(ExtractionWriter, DbaseTableIsNamedAfterTheFileAndSmallIntegersStayNarrow) {
    QTemporaryDir dir;
    MemoryDataset ds;
    // Declared sizes 6 and 4 both give a column four wide, and 9999 and -999 are the largest and
    // smallest values that fit in four characters, the sign taking one of them.
    ds.Fill({col("CLASSE", db::FieldType::Integer, 6), col("RANG", db::FieldType::Integer, 4),
             col("NB", db::FieldType::Integer, 11)},
            {{"9999", "-999", "123456"}, {"1", std::nullopt, "2"}});
    ASSERT_TRUE(ExportDBF(dir.filePath("classes.xml"), ds));
    // The name that was asked for must not appear beside the table, not even as an empty file.
    EXPECT_FALSE(QFile::exists(dir.filePath("classes.xml")));
    const QJsonObject d = readDbf(dir.filePath("classes.dbf"));
    EXPECT_EQ(d["fields"].toArray(), arr(R"([["CLASSE", "N", 4, 0], ["RANG", "N", 4, 0], ["NB", "N", 11, 0]])"));
    EXPECT_EQ(d["records"].toArray(), arr(R"([[9999, -999, 123456], [1, null, 2]])"));
    // With no extension to replace, ".dbf" is added.
    EXPECT_EQ(CheminTableDbf(dir.filePath("sans_extension")), dir.filePath("sans_extension.dbf"));

    MemoryDataset trop;
    // Five digits for a column of four: the error is raised instead of storing 1234 or 2345.
    trop.Fill({col("CLASSE", db::FieldType::Integer, 6)}, {{"12345"}});
    EXPECT_THROW(ExportDBF(dir.filePath("trop.dbf"), trop), ExtractionError);
}

TEST(ExtractionWriter, AutoIncrementFieldsGetTheirCounterColumn) {
    QTemporaryDir dir;
    MemoryDataset ds;
    db::ColumnInfo id = col("ID", db::FieldType::Integer, 11);
    // This flag, not the integer type, is what selects the counter column.
    id.autoIncrement = true;
    ds.Fill({id, col("NB", db::FieldType::Integer, 11)}, {{"5", "1"}, {"9", "2"}});
    EXPECT_EQ(TypeChampDBF(id), '+');
    ASSERT_TRUE(ExportDBF(dir.filePath("auto.dbf"), ds));
    const QJsonObject d = readDbf(dir.filePath("auto.dbf"));
    // The counter is four bytes long whatever size is declared, here 11, while the ordinary
    // integer beside it stays N(11,0).
    EXPECT_EQ(d["fields"].toArray(), arr(R"([["ID", "+", 4, 0], ["NB", "N", 11, 0]])"));
    // The values 5 and 9 are the dataset's own; the export does not number the rows again from 1.
    EXPECT_EQ(d["records"].toArray(), arr(R"([[5, 1], [9, 2]])"));
}

TEST(ExtractionWriter, EmptyQueryGivesTheEnvelopeAndAnEmptyTable) {
    QTemporaryDir dir;
    MemoryDataset ds;
    ds.Fill({col("CODE", db::FieldType::Text, 5), col("NB", db::FieldType::Integer, 11)}, {});
    ASSERT_TRUE(ExportXML(dir.filePath("vide.xml"), "VIDE", ds, {}, {}, envelope()));
    const QJsonArray root = parseXml(dir.filePath("vide.xml"));
    ASSERT_EQ(root[1].toArray().size(), 2);
    // The list element is written even without rows; parseXml shows it with an empty text because
    // it has no children.
    EXPECT_EQ(root[1].toArray()[1].toArray(), arr(R"(["VIDE", ""])"));
    ASSERT_TRUE(ExportDBF(dir.filePath("vide.dbf"), ds));
    const QJsonObject d = readDbf(dir.filePath("vide.dbf"));
    // The columns come from the dataset's description and not from its rows, so an empty table
    // still has its full structure.
    EXPECT_EQ(d["fields"].toArray(), arr(R"([["CODE", "C", 6, 0], ["NB", "N", 11, 0]])"));
    EXPECT_TRUE(d["records"].toArray().isEmpty());
}

TEST(ExtractionWriter, FailedExportsWriteNothingAndKeepThePreviousFile) {
    QTemporaryDir dir;
    MemoryDataset ds;
    fillCommitments(ds);
    const QString xml = dir.filePath("x.xml");
    const QString dbf = dir.filePath("x.dbf");
    // Both targets start with known content, so a file that a failed export had truncated or
    // replaced would be noticed.
    for (const QString& p : {xml, dbf}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous");
    }
    // A space is not allowed in an XML element name, whether it comes from the list's name, as
    // here, or from a new field name, as in the next line.
    EXPECT_THROW(ExportXML(xml, "LISTE ENGAGEMENTS", ds, {}, {}, envelope()), ExtractionError);
    EXPECT_THROW(ExportXML(xml, "ENG", ds, {"LIBELLE=MON OBJET"}, {}, envelope()), ExtractionError);
    // A field that the dataset does not have is an error for both formats, not a column silently
    // left out.
    EXPECT_THROW(ExportXML(xml, "ENG", ds, {}, {"ABSENT"}, envelope()), ExtractionError);
    EXPECT_THROW(ExportDBF(dbf, ds, {"ABSENT"}), ExtractionError);

    // An integer wider than its N(11,0) column is refused, not cut.
    MemoryDataset wide;
    // The field declares a size of 20, but its column is eleven wide and the value has twelve
    // digits.
    wide.Fill({col("N", db::FieldType::Integer, 20)}, {{"123456789012"}});
    EXPECT_THROW(ExportDBF(dbf, wide), ExtractionError);
    // Two fields that become the same column name.
    MemoryDataset twins;
    // Cut to ten characters, both names become MONTANT_HT. The clash is found from the columns
    // alone, as there are no rows.
    twins.Fill({col("MONTANT_HT_1", db::FieldType::Integer), col("MONTANT_HT_2", db::FieldType::Integer)},
               {});
    EXPECT_THROW(ExportDBF(dbf, twins), ExtractionError);

    for (const QString& p : {xml, dbf}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "previous") << p.toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);  // no temporary file left behind
}

// Extractions onto a full disk: the failed write is told with the texts the extraction windows
// show as "Espace disque insuffisant", and no file is left (no empty table, no memo file alone).
TEST(ExtractionWriter, OnAFullDiskTheWriteFailsAndLeavesNoFile) {
    file::testing::FullDisk disk;
    // The full disk may not be available where the tests run; the test is then skipped with the
    // reason instead of failing.
    if (!disk.ready()) GTEST_SKIP() << disk.reason().toStdString();
    MemoryDataset ds;
    fillCommitments(ds);
    MemoryDataset memos;
    // A text field of this size goes to a memo, so this dataset makes the export write two files
    // and either of them can fail.
    memos.Fill({col("OBS", db::FieldType::Text, 65535)}, {{std::string(300, 'x')}});
    // Pairs an extraction with the message it must end with. The functions capture the disk and
    // the datasets by reference, which holds because they run before the test returns.
    struct Case {
        const char* name;
        std::function<void()> write;
        const char* error;
    } cases[] = {
        {"generic XML extraction", [&] { ExportXML(disk.filePath("eng.xml"), "ENG", ds, {}, {}, envelope()); },
         "Erreur d'écriture dans le flux"},
        {"a list's own XML extraction",
         [&] {
             // The document is built in memory; the disk comes into play when Save is called.
             ExtractionDocument document(envelope(), "LISTE", "LISTE");
             document.List().AddText("LIGNE", "texte");
             document.Save(disk.filePath("liste.xml"));
         },
         "Erreur d'écriture dans le flux"},
        {"dBase extraction", [&] { ExportDBF(disk.filePath("eng.xml"), ds); }, "Fichier DBF invalide."},
        {"dBase extraction with its memo file", [&] { ExportDBF(disk.filePath("memo.dbf"), memos); },
         "Fichier DBF invalide."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.write();
            // Reached when the write did not throw, which means that a failure went unreported.
            ADD_FAILURE() << "extracted onto a full disk";
        } catch (const ExtractionError& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.error));
        }
        // Checked after each case, so the next one also starts from a disk without remains.
        EXPECT_EQ(disk.leftFiles(), QStringList());
    }
}

TEST(ExtractionWriter, LongTextsBecomeMemosInCp1252) {
    QTemporaryDir dir;
    MemoryDataset ds;
    // The final é has different bytes in UTF-8 and in Cp1252, so it comes back intact only if the
    // text was converted and is decoded with the matching code page.
    const std::string text = std::string(300, 'x') + "é";
    ds.Fill({col("OBS", db::FieldType::Text, 65535), col("PIECE", db::FieldType::Blob)},
            {{text, std::string("\x01\x02", 2)}});
    ASSERT_TRUE(ExportDBF(dir.filePath("memo.dbf"), ds));
    // dbfread raises an error when the memo file of a table is missing, so a successful read also
    // shows that it was written beside the table under a matching name.
    const QJsonObject d = readDbf(dir.filePath("memo.dbf"));
    // A memo column holds no text itself: its ten characters give the block where the content
    // starts in the memo file.
    EXPECT_EQ(d["fields"].toArray(), arr(R"([["OBS", "M", 10, 0], ["PIECE", "B", 10, 0]])"));
    EXPECT_EQ(d["records"].toArray()[0].toArray()[0].toString(), QString::fromStdString(text));
    EXPECT_EQ(d["records"].toArray()[0].toArray()[1].toString(), "0102");
}

// The one envelope writer every extraction uses: the order of PARAMETRES (generic writers put the
// establishment before the year, a list's own writer the year first), the encodings, and the exact
// bytes a list's writer produces (what other tools have always read).
TEST(ExtractionDocumentTest, EnvelopeOrderAndEncodings) {
    // The last member has an empty default, so a case without further entries can leave it out.
    struct Case {
        EnvelopeOrder order;
        XmlEncoding encoding;
        const char* parametres;
        std::vector<std::pair<QString, QString>> further = {};
    };
    const Case cases[] = {
        {EnvelopeOrder::Generic, XmlEncoding::Utf16,
         R"(["PARAMETRES", [["MODULE", "PILVO"], ["EXTRACTION", "BALANCE"], ["VERSION", "1.1"],
            ["ETABLISSEMENT", "0751234K"], ["EXERCICE", "2019"], ["HORODATAGE", "04/03/2019 09:05:07"]]])"},
        {EnvelopeOrder::Module, XmlEncoding::Utf8,
         R"(["PARAMETRES", [["MODULE", "PILVO"], ["EXTRACTION", "BALANCE"], ["VERSION", "1.1"],
            ["EXERCICE", "2019"], ["ETABLISSEMENT", "0751234K"], ["HORODATAGE", "04/03/2019 09:05:07"]]])"},
        // A list that names its writer: after the establishment, before the timestamp.
        {EnvelopeOrder::Module, XmlEncoding::Utf16,
         R"(["PARAMETRES", [["MODULE", "PILVO"], ["EXTRACTION", "BALANCE"], ["VERSION", "1.1"],
            ["EXERCICE", "2019"], ["ETABLISSEMENT", "0751234K"], ["VAVUV", "Mme Évelyne & fils"],
            ["HORODATAGE", "04/03/2019 09:05:07"]]])",
         {{"VAVUV", "Mme Évelyne & fils"}}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        // A new envelope for each case, so that the order and further entries of one do not carry
        // over to the next.
        ExtractionEnvelope e = envelope();
        e.module = "PILVO";
        e.order = c.order;
        e.further = c.further;
        ExtractionDocument doc(e, "BALANCE", "LIGNES", c.encoding);
        // The attribute holds an ampersand and quotes, the text a tag look-alike. parseXml does
        // not return attributes, so xmllint is what would reject a badly escaped one.
        doc.List().Add("LIGNE").SetAttribute("NUMERO", "1 & \"2\"").AddText("LIBELLE", "Élèves <b>");
        // The distance from the start of the array is the case's index, which gives each case its
        // own file name.
        const QString path = dir.filePath(QStringLiteral("extraction%1.xml").arg(&c - cases));
        doc.Save(path);
        QProcess lint;
        lint.start("xmllint", {"--noout", path});
        lint.waitForFinished();
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
        const QJsonArray root = parseXml(path);
        EXPECT_EQ(root[1].toArray()[0].toArray(), arr(c.parametres));
        // The text comes back as "<b>" and not as a child element, in both encodings.
        EXPECT_EQ(root[1].toArray()[1].toArray(), arr(R"(["LIGNES", [["LIGNE", [["LIBELLE", "Élèves <b>"]]]]])"));
        // Taken from the same document after Save, to look at the declaration and the byte order
        // mark: UTF-8 output starts directly with its declaration, UTF-16 with FF FE.
        const QByteArray bytes = doc.Bytes();
        if (c.encoding == XmlEncoding::Utf8)
            EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EXTRACTION_QOR>\n"));
        else
            EXPECT_TRUE(bytes.startsWith(QByteArray("\xFF\xFE<\0?\0x\0m\0l\0", 12)));
    }
}

TEST(ExtractionDocumentTest, AListWritersFileByteForByte) {
    // No order is set here, yet the expected text has EXERCICE before ETABLISSEMENT: ForModule
    // selects the order of a list's own writer.
    ExtractionEnvelope e = ExtractionEnvelope::ForModule("LEDRIN", "0750002B", 2018);
    // Replaced by a fixed time, without which the comparison of the whole text could not hold.
    e.timestamp = QDateTime(QDate(2018, 12, 31), QTime(23, 59, 1));
    ExtractionDocument doc(e, "LISTE DES JOURNAUX GENERAUX", "JOURNAUX");
    // Add returns a handle on the new element, which can still be filled after it has been
    // attached to the list.
    ExtractionElement journal = doc.List().Add("JOURNAL");
    journal.SetAttribute("NUMERO_JOURNAL", "1");
    journal.AddText("DATE_JOURNAL", "01/03/2018");
    // Each Add goes one level deeper, and ligne refers to the innermost element; the two outer
    // ones need no variable because nothing else is added to them.
    ExtractionElement ligne = journal.Add("ECRITURES").Add("ECRITURE").Add("LIGNE_ECRITURE");
    ligne.AddText("REFERENCE", "R&D");
    // An empty text must give an opening and a closing tag, not the short form
    // "<MONTANT_CREDIT/>".
    ligne.AddText("MONTANT_CREDIT", "");
    const QString expected = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
        "<EXTRACTION_QOR>\n"
        "  <PARAMETRES>\n"
        "    <MODULE>LEDRIN</MODULE>\n"
        "    <EXTRACTION>LISTE DES JOURNAUX GENERAUX</EXTRACTION>\n"
        "    <VERSION>1.1</VERSION>\n"
        "    <EXERCICE>2018</EXERCICE>\n"
        "    <ETABLISSEMENT>0750002B</ETABLISSEMENT>\n"
        "    <HORODATAGE>31/12/2018 23:59:01</HORODATAGE>\n"
        "  </PARAMETRES>\n"
        "  <JOURNAUX>\n"
        "    <JOURNAL NUMERO_JOURNAL=\"1\">\n"
        "      <DATE_JOURNAL>01/03/2018</DATE_JOURNAL>\n"
        "      <ECRITURES>\n"
        "        <ECRITURE>\n"
        "          <LIGNE_ECRITURE>\n"
        "            <REFERENCE>R&amp;D</REFERENCE>\n"
        "            <MONTANT_CREDIT></MONTANT_CREDIT>\n"
        "          </LIGNE_ECRITURE>\n"
        "        </ECRITURE>\n"
        "      </ECRITURES>\n"
        "    </JOURNAL>\n"
        "  </JOURNAUX>\n"
        "</EXTRACTION_QOR>\n");
    const QByteArray bytes = doc.Bytes();
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    // The mark is checked on its own and then skipped, because fromUtf16 gets the text as 16-bit
    // units and the expected string does not contain it.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2),
              expected);
}

TEST(ExtractionDocumentTest, BadNamesAndCharactersWriteNothing) {
    QTemporaryDir dir;
    ExtractionDocument doc(envelope(), "X", "LISTE");
    EXPECT_THROW(doc.List().Add("MA LIGNE"), ExtractionError);
    // XML 1.0 has no way to write this control character, not even as a reference, so it is
    // refused when added and not when the file is saved.
    EXPECT_THROW(doc.List().AddText("L", QString(QChar(0x01))), ExtractionError);
    EXPECT_THROW(doc.List().Add("L").SetAttribute("A", QString(QChar(0x02))), ExtractionError);
    // The list's name is checked as soon as the document is constructed.
    EXPECT_THROW(ExtractionDocument(envelope(), "X", "LISTE VIDE"), ExtractionError);
    // The folder does not exist and Save does not create it; the listing below, which counts
    // folders too, confirms it.
    EXPECT_THROW(doc.Save(dir.filePath("absent/x.xml")), ExtractionError);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}
