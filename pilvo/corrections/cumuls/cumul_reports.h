#pragma once
// The printed cumulative operations per account, A4: one line per account and the column totals,
// "CUMUL DES OPERATIONS DES COMPTES DE DEPENSES PAR NATURE" (or "DU COMPTE" for one account) and its
// revenue twin. The lines and totals are computed once, before the report is built: a second
// generation of the report (printing from the preview) shows the same totals.
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "pilvo/corrections/cumuls/cumuls.h"
#include "platform/report/report.h"

namespace qor::pilvo::cumuls {

std::unique_ptr<report::Report> CreerCumulDepenses(const std::vector<TLigneCumulDepenses>& lignes, bool unCompte,
                                                   const TEntetePage& entete);
std::unique_ptr<report::Report> CreerCumulRecettes(const std::vector<TLigneCumulRecettes>& lignes, bool unCompte,
                                                   const TEntetePage& entete);

}  // namespace qor::pilvo::cumuls
