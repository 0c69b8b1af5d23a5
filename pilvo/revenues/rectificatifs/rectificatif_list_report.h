#pragma once
// The printed list of the rectificatifs not validated, over the rows of
// TdmRectificatifs::SelectionnerListe: one line per service with the quantity and amount it had in the
// rectificatif's base and those it has now, a total per rectificatif and the grand total.
#include <QString>
#include <memory>

#include "framework/report_heading.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace qor::pilvo::rectificatifs {

struct TTitreListeRectificatifs {
    // The selection kind's text, the chosen search line's text (empty for none), the sort's text and
    // the dates.
    QString selection, recherche, tri;
    QDate du, au;
    // "Une prestation": a rectificatif's total is the sum of its printed lines, else its corrected total.
    bool parPrestation = false;
    QString Texte() const;
};

std::unique_ptr<report::Report> CreerListeRectificatifs(db::Dataset& lignes, const TEntetePage& entete,
                                                        const TTitreListeRectificatifs& titre, int decimales);

}  // namespace qor::pilvo::rectificatifs
