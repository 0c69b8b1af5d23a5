#pragma once
// The tree of the two direct-debit histories (the collections' and the refunds'): a root, a node per
// establishment (its code), and under it a node per due date; each node carries its history node
// (`etablissement`, `nom`, `reglement`: the root's are empty, an establishment's has no due date).
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <memory>
#include <vector>

#include "framework/ui/tree_list_window.h"

namespace qor::ledrin::direct_debits::ui {

template <class Noeud>
struct TDonneeEcheance : TreeNodeData {
    Noeud noeud;
};

// The history node an item of the window's tree carries; null for none.
template <class Noeud>
const Noeud* NoeudEcheance(const TreeListWindowBase& fenetre, QTreeWidgetItem* item) {
    auto* d = dynamic_cast<TDonneeEcheance<Noeud>*>(item ? fenetre.NodeData(item) : nullptr);
    return d ? &d->noeud : nullptr;
}

// Fills the window's emptied tree: the root titled `titre`, then `noeuds` (in establishment order),
// a due date's item showing `texte`. Returns the item to select again: the one of `ancien`'s
// establishment and due date, else the root.
template <class Noeud>
QTreeWidgetItem* RemplirArbreEcheances(TreeListWindowBase& fenetre, const QString& titre,
                                       const std::vector<Noeud>& noeuds,
                                       const std::function<QString(const Noeud&)>& texte, const Noeud& ancien) {
    auto* racine = new QTreeWidgetItem(fenetre.tvMaitre, {titre});
    fenetre.SetNodeData(racine, std::make_unique<TDonneeEcheance<Noeud>>());
    QTreeWidgetItem* etab = nullptr;
    QString code;
    for (const Noeud& n : noeuds) {
        if (!etab || n.etablissement != code) {
            code = n.etablissement;
            etab = new QTreeWidgetItem(racine, {code});
            auto d = std::make_unique<TDonneeEcheance<Noeud>>();
            d->noeud.etablissement = code;
            d->noeud.nom = n.nom;
            fenetre.SetNodeData(etab, std::move(d));
        }
        auto* item = new QTreeWidgetItem(etab, {texte(n)});
        auto d = std::make_unique<TDonneeEcheance<Noeud>>();
        d->noeud = n;
        fenetre.SetNodeData(item, std::move(d));
    }
    racine->setExpanded(true);
    for (QTreeWidgetItemIterator it(fenetre.tvMaitre); *it; ++it) {
        const Noeud* n = NoeudEcheance<Noeud>(fenetre, *it);
        if (n && !ancien.etablissement.isEmpty() && n->etablissement == ancien.etablissement &&
            n->reglement == ancien.reglement)
            return *it;
    }
    return racine;
}

// The item of that text under the establishment (empty: the establishment's own item); null for none.
template <class Noeud>
QTreeWidgetItem* ItemEcheance(const TreeListWindowBase& fenetre, const QString& etablissement, const QString& texte) {
    for (QTreeWidgetItemIterator it(fenetre.tvMaitre); *it; ++it) {
        const Noeud* n = NoeudEcheance<Noeud>(fenetre, *it);
        if (!n || n->etablissement != etablissement) continue;
        if (texte.isEmpty() ? n->reglement.isValid() : (*it)->text(0) != texte) continue;
        return *it;
    }
    return nullptr;
}

}  // namespace qor::ledrin::direct_debits::ui
