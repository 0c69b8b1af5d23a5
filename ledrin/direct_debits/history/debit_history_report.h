#pragma once
// The print of a due date's collections ("PRELEVEMENTS EFFECTUES"): one group per establishment with
// its debtors, amounts, holders, accounts, the reject mark "AV" or "AP" and the reference, its total
// and the note that explains the mark.
#include <QDate>
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/direct_debits/history/debit_history.h"
#include "platform/report/report.h"

namespace qor::ledrin::direct_debits::history {

std::unique_ptr<report::Report> CreerEtatPrelevements(const TEntetePage& entete, const QString& etablissement,
                                                      const QString& nom, const QDate& reglement,
                                                      const std::vector<LigneHistorique>& lignes);

}  // namespace qor::ledrin::direct_debits::history
