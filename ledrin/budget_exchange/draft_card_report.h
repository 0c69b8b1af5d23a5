#pragma once
// The print of an account card's draft: the carry-over, the entries' rows grouped by state
// ("Ecritures du journal général", "... en attente d'édition", "Brouillard des écritures"), 22 rows a
// page each closed by a rule, and the new balance.
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/budget_exchange/draft_card.h"
#include "platform/report/report.h"

namespace qor::ledrin::budget_exchange {

inline constexpr int kLignesParPageBrouillard = 22;

// `lignes`: the whole table, carry-over first and the "SOLDE" row last.
std::unique_ptr<report::Report> CreerEtatBrouillard(const std::vector<TLigneBrouillard>& lignes, const Tcompte& compte,
                                                    const TEntetePage& entete);

}  // namespace qor::ledrin::budget_exchange
