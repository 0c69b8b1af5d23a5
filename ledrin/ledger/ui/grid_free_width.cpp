/*
 * Keeps the first column of a table as wide as the other visible columns allow: the width is
 * computed on request, then again at each resize through an event filter that the grid owns as its
 * parent.
 */
#include "ledrin/ledger/ui/grid_free_width.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

namespace qor::ledrin::ledger {

namespace {

constexpr int kLargeurMinimale = 64;

class SuiviLargeur : public QObject {
  public:
    explicit SuiviLargeur(QTableWidget* grille) : QObject(grille), grille_(grille) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == grille_ && event->type() == QEvent::Resize) DonnerLargeurLibre(grille_);
        return false;
    }

  private:
    QTableWidget* grille_;
};

}  // namespace

void DonnerLargeurLibre(QTableWidget* grille) {
    const int count = grille->columnCount();
    if (count == 0) return;
    QHeaderView* header = grille->horizontalHeader();
    int autres = 0;
    for (int c = 1; c < count; ++c)
        if (!grille->isColumnHidden(c)) autres += header->sectionSize(c);
    // At width 600 with three visible columns, the other two of 100 each: 600 - 200 - 3 - 29 =
    // 368.
    grille->setColumnWidth(0, std::max(kLargeurMinimale, grille->width() - autres - count - 29));
}

void SuivreLargeurLibre(QTableWidget* grille) {
    grille->installEventFilter(new SuiviLargeur(grille));
    DonnerLargeurLibre(grille);
}

}  // namespace qor::ledrin::ledger
