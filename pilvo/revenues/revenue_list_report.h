#pragma once
// The printed list of the internal revenues waiting for their revenue order, over the rows of
// TdmRecettes::PreparerEdition: one group per revenue with one line per budget line, the revenue's own
// columns on its first line only, and the grand total with the supporting documents the list counted.
#include <QString>
#include <memory>

#include "framework/report_heading.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace qor::pilvo::revenues {

struct TTitreListeRecettes {
    QString selection;   // "Pour toutes les recettes", "Pour le service AP - ..." or "Sélection avancée : "
    QString conditions;  // the advanced selection's conditions, printed below it; empty otherwise
    int pieces = 0;      // the supporting documents of the listed rows
};

// The selection title of the print: the kind (the list's selection index) with the value combo's text,
// then the order.
QString TitreSelectionRecettes(int selection, const QString& valeur, int ordre);

// A column title of the revenue lists (revenues, rectificatifs): bold, framed, centred and wrapped
// within its cell at (x, y), `l` wide and `h` high (mm).
report::TextualItem& TitreColonneListe(report::Band& titres, const QString& texte, double x, double y, double l, double h);

std::unique_ptr<report::Report> CreerListeRecettes(db::Dataset& lignes, const TEntetePage& entete,
                                                   const TTitreListeRecettes& titre, int decimales);

}  // namespace qor::pilvo::revenues
