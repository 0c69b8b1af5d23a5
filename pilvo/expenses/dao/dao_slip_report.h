#pragma once
// The periodic slip of petty expenses ("MN") or cash-office expenses ("RG"), A4 landscape: one line
// per imputation line of its expenses, a subtotal per account within each service and per service,
// the general total, the closing sentence and the two signatures.
#include <QString>
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "pilvo/expenses/dao/dao_slips.h"
#include "pilvo/shell/list_report.h"
#include "platform/report/report.h"

namespace qor::pilvo::dao {

struct TBordereauImprime {
    QString origine;  // "MN" or "RG"
    int numero = 0;
    QString ordonnateur, comptable;
};

std::vector<TLigneListe> LignesBordereau(const std::vector<TDepenseDAO>& depenses, const TBordereauImprime& b,
                                         const QString& masque, const TEntetePage& entete);
std::unique_ptr<report::Report> CreerBordereauDAO(const std::vector<TDepenseDAO>& depenses, const TBordereauImprime& b,
                                                  const TEntetePage& entete);

}  // namespace qor::pilvo::dao
