#pragma once
// The list of a Tessaly set's lines as checked by the reception, with their states: the bursar keeps
// it on paper when credit notes are rejected, since those never reach the base.
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "pilvo/external/revenues/revenue_reception.h"
#include "platform/report/report.h"

namespace qor::pilvo::external {

// The lines a page holds; the last of a full page is closed by a rule.
inline constexpr int kLignesParPageReception = 25;

// "Liste des recettes externes réceptionnées": landscape A4, the lines in the given order, a credit
// note's amount negative, the signed total and the note on the rejected states.
std::unique_ptr<report::Report> EditionListeReception(const std::vector<TObjFact>& lignes, const TEntetePage& entete);

}  // namespace qor::pilvo::external
