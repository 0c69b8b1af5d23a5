#pragma once
// The two pages of the document windows (mémoires, rectificatifs): "Saisie" takes the template's
// list as it stands; "Documents" holds the tree of states on the left and, on the right, the title
// and the documents of the chosen node.
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>

namespace qor::pilvo::revenues {

struct TPagesDocuments {
    QTabWidget* onglets = nullptr;
    QWidget* saisie = nullptr;
    QWidget* documents = nullptr;
    QTreeWidget* etats = nullptr;
    QLabel* titre = nullptr;
    QTreeWidget* liste = nullptr;
};

// Moves `listeSaisie` from the window's vertical layout onto the page "Saisie" and puts the pages
// where the list stood. `nom` names the tab widget; `colonnes` are the documents' column titles.
TPagesDocuments PlacerPagesDocuments(QWidget* fenetre, QWidget* listeSaisie, const QString& nom,
                                     const QStringList& colonnes);

}  // namespace qor::pilvo::revenues
