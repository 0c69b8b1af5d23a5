#pragma once
// "REMBOURSEMENTS EFFECTUES": the refunds of an establishment or of one of its due dates, a group per
// establishment with its total, a settlement date printed once for its refunds, each page closed by a
// rule.
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/direct_debits/history/refund_history.h"
#include "platform/report/report.h"

namespace qor::ledrin::direct_debits::history {

std::unique_ptr<report::Report> CreerEtatRemboursements(const TEntetePage& entete, const QString& etablissement,
                                                        const QString& nom, const std::vector<LigneRemboursement>& lignes);

}  // namespace qor::ledrin::direct_debits::history
