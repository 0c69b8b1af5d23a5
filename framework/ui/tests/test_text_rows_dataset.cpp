// Rows handed as values read like a query: their columns by name, their cells in order, refilled
// whole; a short row gets empty cells rather than a broken list.
#include <gtest/gtest.h>

#include "framework/ui/text_rows_dataset.h"

using namespace qor;

TEST(LignesTexte, RowsReadLikeAQueryAndRefillWhole) {
    TLignesTexte l;
    l.Remplir({QStringLiteral("ID"), QStringLiteral("NOM")}, {{QStringLiteral("7"), QStringLiteral("Élève")},
                                                             {QStringLiteral("9")}});
    ASSERT_TRUE(l.Active());
    EXPECT_EQ(l.RecordCount(), 2);
    EXPECT_EQ(l.FieldByName(QStringLiteral("NOM")).AsString(), QStringLiteral("Élève"));
    EXPECT_EQ(l.Fields(0).AsLargeInt(), 7);
    EXPECT_EQ(l.CellText(1, 1), QString());
    l.Remplir({QStringLiteral("ID")}, {});
    EXPECT_TRUE(l.Active());
    EXPECT_EQ(l.RecordCount(), 0);
    EXPECT_EQ(l.FieldCount(), 1);
}
