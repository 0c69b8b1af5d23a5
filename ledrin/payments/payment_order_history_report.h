#pragma once
// The printed history of payment orders: per establishment and liaison account (each on new pages)
// the payments on an order, 34 lines a page at most, the account's totals with its number of orders,
// then the establishment's recapitulation per liaison account.
#include <QString>
#include <memory>

#include "framework/report_heading.h"
#include "ledrin/payments/payment_order_history.h"
#include "platform/report/report.h"

namespace qor::ledrin::payments {

// Null when the selection has no row. At most one of `etablissement` (empty: none) and `compte`
// (-1: none) is given.
std::unique_ptr<report::Report> CreerHistoriqueOrdres(TdmHistoOrdresPaiement& dm, const TEntetePage& entete,
                                                      const QString& etablissement, std::int64_t compte);

}  // namespace qor::ledrin::payments
