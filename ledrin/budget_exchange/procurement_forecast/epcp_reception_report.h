#pragma once
// The check print of a forecast set before its reception: "Etat Prévisionnel de la Commande Publique
// à réceptionner" with the version received, one row per heading; the category's label on the first
// row of each run of one category and on the first row of each page.
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/budget_exchange/procurement_forecast/epcp_reception.h"
#include "platform/report/report.h"

namespace qor::ledrin::budget_exchange {

// "(version n°<n> votée par le CA le <date>)".
QString TexteVersionEPCP(int version, const QDate& date);

std::unique_ptr<report::Report> CreerEtatEPCPAReceptionner(const EnteteEPCP& entete,
                                                           const std::vector<PrevisionEPCP>& previsions,
                                                           const TEntetePage& page);

}  // namespace qor::ledrin::budget_exchange
