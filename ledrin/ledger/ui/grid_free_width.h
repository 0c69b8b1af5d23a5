#pragma once
// The first column of the ledger's figure grids takes the width the other columns leave.
class QTableWidget;

namespace qor::ledrin::ledger {

// The grid's width less the other columns' widths, the column count and 29 pixels, never under 64.
void DonnerLargeurLibre(QTableWidget* grille);
// Gives it now and again whenever the grid is resized.
void SuivreLargeurLibre(QTableWidget* grille);

}  // namespace qor::ledrin::ledger
