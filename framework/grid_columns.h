#pragma once
// How a list grid shows one column of a data module's query: the module describes its lists, the
// window applies the description to its grid (framework/ui's AppliquerColonnes).
#include <QString>
#include <QtCore/qnamespace.h>

namespace qor {

struct TColonneGrille {
    QString champ;    // the query's column name
    QString libelle;  // the title; empty: hidden
    int largeur = 0;  // characters; 0: as wide as what it shows
    Qt::Alignment alignement = Qt::AlignLeft;
};

}  // namespace qor
