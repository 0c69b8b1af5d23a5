#pragma once
// The printed lists of the waiting DAOs, landscape, under the prints' one page header: the general
// list (or the rejected expenses), one row per budget line of each DAO, and the market assignments,
// one row per split row. Within one DAO a value equal to the row above is not printed again; a new
// page starts afresh.
#include <memory>

#include "framework/report_heading.h"
#include "pilvo/expenses/dao/dao.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace qor::pilvo::dao {

// `liste`: TdmDAO::qrListe opened for choice 0 or 4 (the detailed list).
std::unique_ptr<report::Report> CreerListeDAO(db::Dataset& liste, const TEntetePage& entete, int choix,
                                              FiltreOrigine filtre);
// `liste`: TdmDAO::qrListe opened for choice 2.
std::unique_ptr<report::Report> CreerListeDAOMarche(db::Dataset& liste, const TEntetePage& entete,
                                                    FiltreOrigine filtre);

// The line telling what is printed.
QString LibelleSelectionDAO(int choix, FiltreOrigine filtre);

}  // namespace qor::pilvo::dao
