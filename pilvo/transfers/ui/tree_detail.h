#pragma once
// The body shared by the viewers of what was transferred: on the left the tree of the transfers with
// the window's actions as its context menu, on the right a title over the read-only grid of the
// selected item's rows.
#include <QList>
#include <QString>

class QAction;
class QLabel;
class QTableView;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

namespace qor {
class DatasetTableModel;
}

namespace qor::pilvo::transfers {

struct ArbreDetail {
    QTreeWidget* arbre = nullptr;  // object name "tvMaitre"
    QLabel* titre = nullptr;
    QTableView* grille = nullptr;  // object name "dbgDetail"
    DatasetTableModel* modele = nullptr;
};

// Adds the tree and the grid side by side to `disposition`; `actions` (read when the menu opens) make
// the tree's context menu, titled `titreMenu`.
ArbreDetail AjouterArbreDetail(QWidget& fenetre, QVBoxLayout& disposition, const QList<QAction*>& actions,
                               const QString& titreMenu = QString());

// The window's own menu, titled `titre`, holding `actions`: it stands in the main menu bar while the
// window is active.
void AjouterMenuFenetre(QWidget& fenetre, const QString& titre, const QList<QAction*>& actions,
                        const QString& aide = QString());

}  // namespace qor::pilvo::transfers
