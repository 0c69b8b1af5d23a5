#pragma once
// The printed documents of the awaiting payments: the global list, the lists of internal, external and
// manual payments (one group per establishment, its total, the grand total) and the ventilation of
// the awaiting amounts. The rows are computed here, from the data module's print queries, before any
// band is laid out.
#include <QString>
#include <memory>

#include "framework/report_heading.h"
#include "ledrin/payments/awaiting_payments.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::ledrin::payments {

// The documents the print dialog offers, in its order.
enum class TDocumentAttente { Globale = 0, Internes = 1, Externes = 2, Manuels = 3, Ventilation = 4 };

// The rows of a document for the establishment (empty: all the user's); no row: nothing to print.
// `sepa` the installation's SEPA setting.
std::unique_ptr<report::TableDataSource> LignesDocument(TdmPaiementsEnAttente& dm, TDocumentAttente document,
                                                        const QString& etablissement, bool sepa);
std::unique_ptr<report::Report> CreerDocument(TDocumentAttente document, const report::TableDataSource& lignes,
                                              const TEntetePage& entete);

}  // namespace qor::ledrin::payments
