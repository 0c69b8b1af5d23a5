#pragma once
// The printed reference lists: the chart of reference accounts, the services, the domains, the
// activities and the purchase procedures, each under the prints' one page header, printed from the
// list the window shows (its selection included). Long labels wrap, never cut.
#include <memory>

#include "framework/report_heading.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace qor::pilvo::references {

// `comptes`: TdmReferences::QueryComptes as opened with that selection (0..3).
std::unique_ptr<report::Report> CreerEtatComptes(db::Dataset& comptes, const TEntetePage& entete, int selection);
// `services`: QueryServicesRef; selection 0..3 of the list.
std::unique_ptr<report::Report> CreerEtatServices(db::Dataset& services, const TEntetePage& entete, int selection);
std::unique_ptr<report::Report> CreerEtatDomaines(db::Dataset& domaines, const TEntetePage& entete);
// `activites`: QueryActivites; selection 0..3 of the list (-1 none).
std::unique_ptr<report::Report> CreerEtatActivites(db::Dataset& activites, const TEntetePage& entete, int selection);
std::unique_ptr<report::Report> CreerEtatProcAchats(db::Dataset& procedures, const TEntetePage& entete);

}  // namespace qor::pilvo::references
