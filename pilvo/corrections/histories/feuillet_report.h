#pragma once
// The "feuillet budgétaire" of a history: one page block per account of each service (its lines,
// a rejection printed under its line and left out of the total, the counts of documents and
// certificates, "TOTAUX DU COMPTE"), then the service's recapitulation of its accounts ending with
// "TOTAL DU SERVICE"; each service's pages numbered from 1. The recapitulation is built from the
// rows held in memory.
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "pilvo/corrections/histories/histories.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::pilvo::histories {

// The lines and, after each service's, its recapitulation rows (RECAP 1), as the report reads them.
std::unique_ptr<report::TableDataSource> LignesFeuillet(const std::vector<TLigneFeuillet>& lignes);

std::unique_ptr<report::Report> CreerFeuillet(TMembre membre, std::unique_ptr<report::TableDataSource> lignes,
                                              const TEntetePage& entete, int decimales);

}  // namespace qor::pilvo::histories
