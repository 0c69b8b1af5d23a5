#pragma once
// The tree of the sheets' windows (the daily receipt sheets, the entry sheets, the online payments'
// entry sheets): their data module gives the nodes in order, each naming its parent by its rank in
// the list (-1 at the top) and showing its `libelle`; each item carries a copy of its node.
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <memory>
#include <vector>

#include "framework/ui/tree_list_window.h"

namespace qor::ledrin::posting {

template <class Noeud>
struct TDonneeNoeudFiche : TreeNodeData {
    Noeud noeud;
};

// The node an item of the window's tree carries; null for none.
template <class Noeud>
const Noeud* NoeudFiche(const TreeListWindowBase& fenetre, QTreeWidgetItem* item) {
    auto* d = dynamic_cast<TDonneeNoeudFiche<Noeud>*>(item ? fenetre.NodeData(item) : nullptr);
    return d ? &d->noeud : nullptr;
}

// Fills the window's emptied tree with `noeuds` and expands the first item; returns it (null when
// there is no node).
template <class Noeud>
QTreeWidgetItem* RemplirArbreFiches(TreeListWindowBase& fenetre, const std::vector<Noeud>& noeuds) {
    std::vector<QTreeWidgetItem*> items;
    for (const Noeud& n : noeuds) {
        QTreeWidgetItem* item = n.parent < 0 ? new QTreeWidgetItem(fenetre.tvMaitre, {n.libelle})
                                             : new QTreeWidgetItem(items[static_cast<std::size_t>(n.parent)], {n.libelle});
        auto d = std::make_unique<TDonneeNoeudFiche<Noeud>>();
        d->noeud = n;
        fenetre.SetNodeData(item, std::move(d));
        items.push_back(item);
    }
    if (items.empty()) return nullptr;
    items[0]->setExpanded(true);
    return items[0];
}

// The window's own menu, renamed `titre`, holds the sheets' run and reprint before the refresh.
inline void MenuDesFiches(TreeListWindowBase& fenetre, const QString& titre, const QList<QAction*>& actions) {
    auto* barre = fenetre.findChild<QMenuBar*>(QStringLiteral("MainMenu"), Qt::FindDirectChildrenOnly);
    QAction* premier = barre ? barre->actions().value(0) : nullptr;
    if (!premier || !premier->menu()) return;
    premier->menu()->setTitle(titre);
    premier->menu()->insertActions(premier->menu()->actions().value(0), actions);
}

}  // namespace qor::ledrin::posting
