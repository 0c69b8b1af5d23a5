// Reports read straight from a dataset of the database layer: display handlers, nulls, exact sums.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/db/dataset.h"
#include "platform/report/dataset_source.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/tests/support_report.h"

using namespace qor;
using namespace qor::report;

namespace {

// A dataset filled in memory the way a query fills it: the server's texts, NULL as no cell.
class MemoryDataset : public db::Dataset {
  public:
    // The fill follows a fixed order: BeginFill() declares the columns, cells are added left to
    // right, AddRow() closes each row and EndFill() ends the fill.
    MemoryDataset() {
        BeginFill({{QStringLiteral("NUMERO"), db::FieldType::Text, 10, 0, {}},
                   {QStringLiteral("DATE_VALIDATION"), db::FieldType::Date, 10, 0, {}},
                   {QStringLiteral("DEBIT"), db::FieldType::Decimal, 15, 4, {}}});
        // A null pointer stands for NULL: the second row has no amount and the third no date.
        const char* rows[][3] = {{"512000", "2024-01-05", "0.1000"},
                                 {"401100", "2024-01-06", nullptr},
                                 {"411000", nullptr, "0.2000"},
                                 {"606300", "2024-01-08", "99999999999.9900"}};
        for (const auto& row : rows) {
            for (const char* cell : row) {
                if (cell)
                    AddCell(cell, std::strlen(cell));
                else
                    AddNullCell();
            }
            AddRow();
        }
        EndFill();
    }
};

}  // namespace

TEST(DatasetSource, PrintsDisplayTextsAndSumsAmountsExactly) {
    MemoryDataset ds;
    // The handler changes the displayed text of this field, and the report has to print that text
    // instead of the stored one.
    ds.FieldByName(QStringLiteral("NUMERO")).SetOnGetText([](const db::Field& f) {
        return QStringLiteral("cpt ") + f.AsString();
    });
    DatasetSource source(ds);
    EXPECT_EQ(source.rowCount(), 4);
    // The lower-case name finds DEBIT, so column lookup ignores case.
    EXPECT_EQ(source.columnIndex(QStringLiteral("debit")), 2);
    // 0.1 and 0.2 are 1000 and 2000 raw units and add up to exactly 3000; in binary floating point
    // the sum would not equal 0.3.
    EXPECT_EQ(source.currency(0, 2) + source.currency(2, 2), Currency::fromRaw(3000));
    // A NULL amount reads as zero when summed, although no text is printed for it.
    EXPECT_EQ(source.currency(1, 2), Currency{});

    Report r;
    r.setDataSource(&source);
    r.addSum(QStringLiteral("total"), QStringLiteral("DEBIT"));
    r.addCount(QStringLiteral("lines"));
    Band& d = r.addBand(BandKind::Detail);
    d.addField(QStringLiteral("NUMERO"), {0, 0, 30, 5});
    d.addField(QStringLiteral("DATE_VALIDATION"), {30, 0, 30, 5}, QStringLiteral("dd/mm/yyyy"));
    d.addField(QStringLiteral("DEBIT"), {60, 0, 40, 5}, QStringLiteral("0.00"))
        .setPrefix(QStringLiteral("="));
    r.addBand(BandKind::Summary)
        .addVariable(QStringLiteral("total"), VariableView::Current, {60, 0, 60, 5}, QStringLiteral("0.0000"))
        .setPrefix(QStringLiteral("total "));
    // Added after the total but placed at its left, so it comes first in the dump.
    r.bands(BandKind::Summary)[0]
        ->addVariable(QStringLiteral("lines"), VariableView::Current, {0, 0, 30, 5})
        .setSuffix(QStringLiteral(" lignes"));

    const QString dump = r.render()->textDump();
    QStringList texts;
    // Skips the dump's first line, then the 30 characters before each text.
    for (const QString& line : dump.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1))
        texts << line.mid(30);
    // NULL cells leave no text: 401100 has no amount and 411000 no date. The count still includes
    // all four rows, and the total is 0.1 + 0.2 + 99999999999.99.
    EXPECT_EQ(texts, (QStringList{"cpt 512000", "05/01/2024", "=0.10", "cpt 401100", "06/01/2024",
                                  "cpt 411000", "=0.20", "cpt 606300", "08/01/2024", "=99999999999.99",
                                  "4 lignes", "total 100000000000.2900"}));
}
