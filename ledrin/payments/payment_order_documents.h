#pragma once
// The printed documents of payment orders: the list of the payments awaiting an order, and the
// orders with, after the last order of each establishment, its slip (bordereau journal). The order
// pages follow the paper form: at most 8 payments and 18 lines a page, a carry-forward line on a
// page that continues an order.
#include <QString>
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/payments/payment_orders.h"
#include "platform/report/report.h"

namespace qor::ledrin::payments {

// Where a payment of the print list falls: its page (counted over the whole document), whether that
// page opens with the carry-forward line of the order's earlier payments and its values, and whether
// the order ends on this payment.
struct TPageOrdre {
    int page = 0;
    bool report = false;
    Currency reportMontant;
    int reportPieces = 0;
    bool finOrdre = false;
};
std::vector<TPageOrdre> PaginerOrdres(const std::vector<TPMEditionOrdre>& ordres);

// The orders and slips of the data module's print lists. `entete` the current establishment's (its
// accounting officer signs), `comptable` his name.
std::unique_ptr<report::Report> CreerDocumentOrdres(TdmOrdresDePaiement& dm, const TEntetePage& entete,
                                                    const QString& comptable);

// The awaiting payments of one establishment from the awaiting grid's query, in its order.
std::unique_ptr<report::Report> CreerListeEnAttente(db::Query& attente, const TEntetePage& entete,
                                                    const QString& etablissement, const QString& patronyme,
                                                    const QString& ville, QChar zone);

}  // namespace qor::ledrin::payments
