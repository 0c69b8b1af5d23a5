#pragma once
// A printed list whose every line is computed before the report is built: columns placed once, a
// page header shared by the suite, one detail band over the lines (a line may be bold, ruled above,
// or start a new page). The small lists of Pilvo (slips, cumulative totals, histories) lay out
// their lines in memory, so that a failure while computing leaves nothing printed.
#include <QString>
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "platform/report/report.h"

namespace qor::pilvo {

struct TColonneListe {
    QString titre;  // the column heading ("\n" for a second line)
    double x = 0, largeur = 20;
    Qt::Alignment alignement = Qt::AlignLeft;
};

struct TLigneListe {
    std::vector<QString> cellules;  // one per column; a missing cell prints nothing
    bool gras = false;
    bool filet = false;  // ruled above
    int page = 0;        // a new value starts a new page
};

struct TListeImprimee {
    QString titre, sousTitre, apercu, document;
    bool paysage = false;
    TStyleEntete style = TStyleEntete::Standard;
    QString exercice = QStringLiteral("Exercice ");
};

std::unique_ptr<report::Report> CreerListeLignes(const TListeImprimee& liste, const std::vector<TColonneListe>& colonnes,
                                                 const std::vector<TLigneListe>& lignes, const TEntetePage& entete);

}  // namespace qor::pilvo
