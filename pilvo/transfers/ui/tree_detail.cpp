/*
 * Builds the common layout and the menu of windows that show transfers as a tree beside a grid.
 * The caller creates its actions and passes them to both functions, so the context menu and the
 * window's menu share the same QAction objects and enabling one acts on both. Nothing here fills
 * the tree or the model: the caller does so through the returned pointers.
 */
#include "pilvo/transfers/ui/tree_detail.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/ui/dataset_model.h"

namespace qor::pilvo::transfers {

ArbreDetail AjouterArbreDetail(QWidget& fenetre, QVBoxLayout& disposition, const QList<QAction*>& actions,
                               const QString& titreMenu) {
    // The pointers handed back do not own anything: each widget and the model have a Qt parent
    // under `fenetre` and are destroyed with it.
    ArbreDetail v;
    auto* separation = new QSplitter(&fenetre);
    v.arbre = new QTreeWidget(separation);
    v.arbre->setObjectName(QStringLiteral("tvMaitre"));
    v.arbre->setContextMenuPolicy(Qt::CustomContextMenu);
    QTreeWidget* arbre = v.arbre;
    // The list is captured by reference, so the caller must pass one that lives as long as the
    // window, such as a member, and not a temporary. The title is copied. With `fenetre` as the
    // receiver, the connection ends with the window.
    QObject::connect(arbre, &QTreeWidget::customContextMenuRequested, &fenetre,
                     [&fenetre, &actions, arbre, titreMenu](const QPoint& p) {
                         QMenu menu(titreMenu, &fenetre);
                         for (QAction* a : actions) menu.addAction(a);
                         menu.exec(arbre->viewport()->mapToGlobal(p));
                     });
    auto* droite = new QWidget(separation);
    auto* dispositionDroite = new QVBoxLayout(droite);
    v.titre = new QLabel(droite);
    dispositionDroite->addWidget(v.titre);
    v.grille = new QTableView(droite);
    v.grille->setObjectName(QStringLiteral("dbgDetail"));
    v.grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    v.grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v.modele = new DatasetTableModel(&fenetre);
    v.grille->setModel(v.modele);
    dispositionDroite->addWidget(v.grille);
    disposition.addWidget(separation);
    return v;
}

void AjouterMenuFenetre(QWidget& fenetre, const QString& titre, const QList<QAction*>& actions, const QString& aide) {
    // The hidden bar serves only to own the menu, which is thus destroyed with the window. Adding
    // an action to the menu does not transfer its ownership.
    auto* barre = new QMenuBar(&fenetre);
    barre->hide();
    QMenu* menu = barre->addMenu(titre);
    if (!aide.isEmpty()) {
        menu->menuAction()->setStatusTip(aide);
        menu->menuAction()->setToolTip(aide);
    }
    for (QAction* a : actions) menu->addAction(a);
}

}  // namespace qor::pilvo::transfers
