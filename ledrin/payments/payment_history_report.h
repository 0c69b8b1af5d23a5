#pragma once
// The printed payment history "Historique des paiements": the rows the list shows, one group per
// establishment with the selection and the period, the establishment's total and the grand total.
#include <QString>
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/payments/payment_history.h"
#include "platform/report/report.h"

namespace qor::ledrin::payments {

// `selection` is the group's selection line ("Bénéficiaire : ...", empty for one establishment).
// Null when there is no row.
std::unique_ptr<report::Report> CreerHistoriquePaiements(const std::vector<TLigneHistoPaiement>& lignes,
                                                         const TEntetePage& entete, const QString& selection,
                                                         const QDate& debut, const QDate& fin);

// What the budget-reference place shows: a manual payment on an order's slip gives
// "BORDEREAU " + the slip on 4 + " ORDRE  " + the order on 5, any other row its budget reference.
QString ReferenceImprimee(const TLigneHistoPaiement& l);

}  // namespace qor::ledrin::payments
