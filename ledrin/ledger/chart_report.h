#pragma once
// The prints of the chart of accounts: the reference plan while the nomenclature is free, the
// establishment's validated plan with each account's liaison account and uses.
#include <memory>

#include "ledrin/ledger/draft_journal_report.h"

namespace qor::db {
class Dataset;
}  // namespace qor::db

namespace qor::ledrin::ledger {

struct TEditionNomenclature;

// "PLAN COMPTABLE AVANT VALIDATION" over the rows of `comptes` (NUMERO, LIBELLE), kept open by the caller.
std::unique_ptr<report::Report> CreerPlanComptableLibre(
    db::Dataset& comptes, const TEntetePage& entete = TEntetePage::Courant());
// "PLAN COMPTABLE" over the lists of the validated plan (copied into the report).
std::unique_ptr<report::Report> CreerPlanComptableValide(
    const TEditionNomenclature& edition, const TEntetePage& entete = TEntetePage::Courant());

}  // namespace qor::ledrin::ledger
