#pragma once
// The check report of an entries set before it is received: its TRECRI lines in file order, with
// the label of their code and a total per group of codes.
#include <memory>

#include "framework/report_heading.h"
#include "platform/report/report.h"

namespace qor::ledrin::budget_exchange {

class TdmRecepEcritures;

// Reads the set's entries (the data module points at the unzipped set and has read its header) and
// builds the report "Ecritures automatiques à réceptionner".
std::unique_ptr<report::Report> CreerEtatEcrituresAReceptionner(TdmRecepEcritures& dm, const TEntetePage& entete);

}  // namespace qor::ledrin::budget_exchange
