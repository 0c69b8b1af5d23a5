#pragma once
// The print "CREANCES EN ATTENTE" of one establishment, origin and nature: date (or exercise and
// quarter), amount, reference, debtor, account (or the number received) and "Admis", with the total.
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/receivables/pending/pending_receivables.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::ledrin::pending_receivables {

std::unique_ptr<report::TableDataSource> LignesImpression(const std::vector<CreanceEnAttente>& liste);
// `origine`, `nature`, `etablissement`: the selection as the window's boxes show it.
std::unique_ptr<report::Report> CreerEtatCreancesEnAttente(const report::TableDataSource& lignes, const TEntetePage& entete,
                                                           const QString& origine, const QString& nature,
                                                           const QString& etablissement, bool eleve);

}  // namespace qor::ledrin::pending_receivables
