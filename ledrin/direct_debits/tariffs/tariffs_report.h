#pragma once
// The print of the listed tariffs ("TARIFICATION DES PRELEVEMENTS D'AVANCE"): one group per
// establishment starting a page, its quality, amount ("A saisir" for one still to enter) and, when the
// establishment uses income categories, category; 41 lines a page, each page closed by a rule.
#include <memory>

#include "framework/report_heading.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

namespace qor::ledrin::direct_debits::tariffs {

// Over the rows of `TdmVisuTarifsPrelvts::OuvrirListe` (read from the first).
std::unique_ptr<report::Report> CreerEtatTarifs(const TEntetePage& entete, db::Query& liste);

}  // namespace qor::ledrin::direct_debits::tariffs
