#pragma once
// The printed lists of the services catalogue ("Liste des prestations") and of the clients of
// mémoires ("Liste des clients"), over the rows their modules prepare, in the lists' order.
#include <QString>
#include <memory>

#include "framework/report_heading.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace qor::pilvo::revenues {

// Over TdmPrestations::PreparerEdition's rows: name, packaging, cost, the establishment's turnover
// (blank when nothing), temporary, used. `selection` is the text of the list's selection.
std::unique_ptr<report::Report> CreerListePrestations(db::Dataset& lignes, const TEntetePage& entete,
                                                      const QString& selection, int decimales);

// Over TdmClients::PreparerEdition's rows: two lines per client (name and turnover; address over
// postal code and town; telephone over fax; contact over reference; temporary; used).
std::unique_ptr<report::Report> CreerListeClients(db::Dataset& lignes, const TEntetePage& entete,
                                                  const QString& selection, int decimales);

}  // namespace qor::pilvo::revenues
