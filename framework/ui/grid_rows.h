#pragma once

class QTableView;

namespace qor {

// Gives a grid's rows the height of one line of its font and a small margin, as a data grid's rows
// should be: the style's default leaves room for a second line that a list never uses.
void SetNormalRowHeight(QTableView* grid);

// The margin added to the font's line height.
constexpr int kGridRowMargin = 4;

}  // namespace qor
