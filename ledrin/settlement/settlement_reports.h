#pragma once
// The settlement documents laid out from their rows: the slip of other payments.
#include <QString>
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/settlement/settlements.h"
#include "platform/report/report.h"

namespace qor::ledrin::settlement {

// "BORDEREAU DES AUTRES PAIEMENTS": one row per payment with its payee, amount, individual
// correspondence (the reference, then the establishment's name for an internal or manual payment,
// the second reference otherwise), BIC and IBAN; "** Total **" the sum of the rows.
std::unique_ptr<report::Report> CreerBordereauAutresPaiements(const std::vector<TAutrePaiement>& lignes,
                                                              const TEntetePage& entete, const QString& patronymeAbrege);

}  // namespace qor::ledrin::settlement
