// The prints of the online payments: the payments received, listed before they are recorded.
#pragma once

#include <memory>

#include "framework/report_heading.h"
#include "ledrin/online_payments/payments_received.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::ledrin::online_payments {

// One row per payment loaded, in the order of the reception.
std::unique_ptr<report::TableDataSource> PreparerEncaissementsRecus(const TdmAssistRecepEncTP& dm);
// "LISTE DES ENCAISSEMENTS DU TELEPAIEMENT RECEPTIONNES au <working date>", A4 landscape, with
// "Total général" of the amounts.
std::unique_ptr<report::Report> EditerEncaissementsRecus(const report::TableDataSource& lignes, const TEntetePage& entete);

}  // namespace qor::ledrin::online_payments
