#include "framework/ui/grid_rows.h"

#include <QHeaderView>
#include <QTableView>

namespace qor {

void SetNormalRowHeight(QTableView* grid) {
    if (!grid) return;
    const int height = grid->fontMetrics().height() + kGridRowMargin;
    QHeaderView* rows = grid->verticalHeader();
    rows->setMinimumSectionSize(height);
    rows->setDefaultSectionSize(height);
    rows->setSectionResizeMode(QHeaderView::Fixed);
}

}  // namespace qor
