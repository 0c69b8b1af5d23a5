#pragma once
// The printed list of the establishment's market headings: category (as its name), code and label
// under the prints' one page header, with the selection line of the list it was printed from.
#include <QString>
#include <memory>

#include "framework/report_heading.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace qor::pilvo::procurement_forecast {

// "Pour toutes les rubriques" (selection 0) or "Pour la catégorie : " + the category's name
// (selection 1), followed by "  -Par Code" when sorted by code (sort 1).
QString LigneSelectionRubriques(int selection, const QString& categorie, int tri);

// `rubriques`: RUBRIQUE_MARCHE_ID, CATEGORIE, CODE, LIBELLE as the list opened them.
std::unique_ptr<report::Report> CreerEtatRubriquesMarche(db::Dataset& rubriques, const TEntetePage& entete,
                                                         const QString& ligneSelection);

}  // namespace qor::pilvo::procurement_forecast
