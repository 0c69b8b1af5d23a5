/*
 * Feeds a small in-memory dataset to the table model and reads back what a view would show: cell
 * texts, then title alignments. The dataset has a date, a decimal and a text column, with a last
 * row of nulls.
 */
#include <gtest/gtest.h>

#include "framework/ui/tests/support_application.h"

#include "framework/globals.h"
#include "framework/ui/dataset_model.h"
#include "platform/db/dataset.h"

namespace {

// Filling follows a fixed order: columns first, then one cell per column and AddRow for each row,
// and EndFill last. The number given with each text is its length, 10 for a date and 5 for
// "12.50".
class Rows : public qor::db::Dataset {
public:
    Rows() {
        std::vector<qor::db::ColumnInfo> columns(3);
        columns[0].name = "D";
        columns[0].type = qor::db::FieldType::Date;
        columns[1].name = "M";
        columns[1].type = qor::db::FieldType::Decimal;
        columns[2].name = "T";
        BeginFill(columns);
        for (const char* d : {"2018-03-05", "2018-12-31"}) {
            AddCell(d, 10);
            AddCell("12.50", 5);
            AddCell(d, 10);  // a text that looks like a date stays as it is
            AddRow();
        }
        AddNullCell();
        AddNullCell();
        AddNullCell();
        AddRow();
        EndFill();
    }
};

}  // namespace

TEST(DatasetModel, DatesShowInTheYearsFormatAndOtherCellsAsTheyAre) {
    qor::testing::EnsureApplication();
    // The short date format is a global, so the test sets it before reading any cell.
    qor::FormatDateCourt = QStringLiteral("dd/mm/yyyy");
    // Declared before the model that points to it, so it outlives the model.
    Rows rows;
    qor::DatasetTableModel model;
    model.SetDataset(&rows);
    auto shown = [&](int r, int c) { return model.data(model.index(r, c), Qt::DisplayRole).toString(); };
    EXPECT_EQ(shown(0, 0), "05/03/2018");
    EXPECT_EQ(shown(1, 0), "31/12/2018");
    EXPECT_EQ(shown(0, 1), "12.50");
    EXPECT_EQ(shown(0, 2), "2018-03-05");
    EXPECT_EQ(shown(2, 0), "");
    // The handler receives the field's raw text, not the reformatted date, hence "le 2018-03-05"
    // below.
    rows.FieldByName("D").SetOnGetText([](const qor::db::Field& f) { return QStringLiteral("le ") + f.AsString(); });
    EXPECT_EQ(shown(0, 0), "le 2018-03-05");  // a window's own display handler wins
}

// A title's alignment is the one set for it, the header's own otherwise; the cells keep theirs.
TEST(DatasetModel, TitleAlignmentIsTheOneSetForTheColumn) {
    // Column 0 is never given an alignment and answers with an invalid value, which leaves the
    // choice to the header.
    qor::testing::EnsureApplication();
    Rows rows;
    qor::DatasetTableModel model;
    model.SetDataset(&rows);
    int changes = 0;
    QObject::connect(&model, &QAbstractItemModel::headerDataChanged, [&changes] { ++changes; });
    model.SetTitleAlignment(1, Qt::AlignRight);
    model.SetTitleAlignment(2, Qt::AlignHCenter);
    // One notification per call, which is what makes a view repaint its titles.
    EXPECT_EQ(changes, 2);
    const auto titre = [&](int c) {
        return model.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
    };
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).isValid());
    // Only the horizontal part was given; the model adds the vertical centring.
    EXPECT_EQ(titre(1), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(titre(2), Qt::AlignHCenter | Qt::AlignVCenter);
    // The cells are not moved by their title.
    EXPECT_EQ(model.data(model.index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
    EXPECT_FALSE(model.headerData(1, Qt::Vertical, Qt::TextAlignmentRole).isValid());
    // An empty alignment removes the setting altogether; it does not leave a bare vertical
    // centring behind.
    model.SetTitleAlignment(1, {});
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).isValid());
}
