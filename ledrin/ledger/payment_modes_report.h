#pragma once
// The printed list of the payment modes: code, label and the two settlement classifications.
#include <memory>

#include "framework/report_heading.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace qor::ledrin::ledger {

// `modes`: the print query of TdmModesPaiement (columns Mode_Paiement_id, Libelle, classement_sur_place,
// libelleP, classement_externe, LibelleE); it must stay open while the report lives.
std::unique_ptr<report::Report> CreerEtatModesPaiement(db::Dataset& modes, const TEntetePage& entete);

}  // namespace qor::ledrin::ledger
