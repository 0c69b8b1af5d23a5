/*
 * Moves a window's existing entry list into the first page of a new tab widget and builds a second
 * page, with a tree of states beside a titled list of documents. The widgets are returned in a
 * plain structure for the caller to fill and connect; Qt's parent links own them.
 */
#include "pilvo/revenues/ui/documents_pages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace qor::pilvo::revenues {

TPagesDocuments PlacerPagesDocuments(QWidget* fenetre, QWidget* listeSaisie, const QString& nom,
                                     const QStringList& colonnes) {
    TPagesDocuments p;
    auto* racine = qobject_cast<QVBoxLayout*>(fenetre->layout());
    // Noted before the list is removed, so that the tabs can take its exact place. It is -1 when
    // the list is not directly in the window's vertical layout.
    const int place = racine ? racine->indexOf(listeSaisie) : -1;
    p.onglets = new QTabWidget(fenetre);
    p.onglets->setObjectName(nom);
    p.saisie = new QWidget(p.onglets);
    auto* saisie = new QVBoxLayout(p.saisie);
    saisie->setContentsMargins(0, 0, 0, 0);
    if (racine) racine->removeWidget(listeSaisie);
    // Adding the list to this layout also makes the page its parent.
    saisie->addWidget(listeSaisie);
    p.documents = new QWidget(p.onglets);
    auto* documents = new QHBoxLayout(p.documents);
    p.etats = new QTreeWidget(p.documents);
    p.etats->setObjectName(QStringLiteral("tvEtats"));
    p.etats->setHeaderHidden(true);
    p.etats->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* droite = new QVBoxLayout;
    p.titre = new QLabel(p.documents);
    p.titre->setObjectName(QStringLiteral("lbTitreDocuments"));
    p.liste = new QTreeWidget(p.documents);
    p.liste->setObjectName(QStringLiteral("lvDocuments"));
    p.liste->setRootIsDecorated(false);
    p.liste->setSelectionMode(QAbstractItemView::ExtendedSelection);
    p.liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p.liste->setHeaderLabels(colonnes);
    // Clients' and services' names are long: each column takes the width of what it shows.
    p.liste->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    droite->addWidget(p.titre);
    droite->addWidget(p.liste, 1);
    documents->addWidget(p.etats, 1);
    documents->addLayout(droite, 3);
    p.onglets->addTab(p.saisie, QStringLiteral("Saisie"));
    p.onglets->addTab(p.documents, QStringLiteral("Documents"));
    // An unknown place puts the tabs at the top. Without a vertical layout they are only a child
    // of the window, and their geometry is left to the caller.
    if (racine) racine->insertWidget(place < 0 ? 0 : place, p.onglets, 1);
    return p;
}

}  // namespace qor::pilvo::revenues
