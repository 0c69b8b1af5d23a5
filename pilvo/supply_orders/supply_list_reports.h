#pragma once
// The prints of the supply-order lists (entry, awaiting and validated): general information (one line
// per budget line), articles (one line per article line, totals per order) and market split, under
// the suite's page header. Values that repeat the line above within one order are left blank.
#include <memory>

#include "framework/report_heading.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::pilvo::supply_orders {

// The list the print comes from: it picks the titles, the document names and the "Valide" column.
enum class TListeAppros { Saisie, Attente, Validees };

// What the selection line under the title shows.
struct TSelectionEdition {
    QString selection;  // the selection item's text
    QString recherche;  // the search combo's text (none: empty)
    QString tri;        // the sort item's text (none: empty)
    QString avancee;    // the readable conditions of an advanced selection, one a line (none: empty)
};
// The selection text, then ' "' + search + '"', then " - Par " + the sort; under an advanced
// selection, whose conditions print in a memo above it, "Tri par " + the sort.
QString LigneSelectionEdition(const TSelectionEdition& s);

// The report of a kind (0 general, 1 articles, 2 markets) over the rows of the list's print query.
// The rows are read once when the report is built.
std::unique_ptr<report::Report> CreerEtatListeAppros(int kind, const report::DataSource& lignes,
                                                     const TEntetePage& entete, TListeAppros liste,
                                                     const TSelectionEdition& selection);

}  // namespace qor::pilvo::supply_orders
