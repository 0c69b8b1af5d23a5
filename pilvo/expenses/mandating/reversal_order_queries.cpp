/*
 * Keeps the reversals given to it in two maps under the same id and answers each read with a copy,
 * or with nullopt or an empty split for an unknown id.
 */
#include "pilvo/expenses/mandating/reversal_order_queries.h"

namespace qor::pilvo::mandating {

void TRequetesReversementSemees::Ajouter(std::int64_t id, TDetailReversement detail,
                                         std::vector<TLigneMarcheReversement> marche) {
    // Adding an id again replaces its detail and split together.
    details_[id] = std::move(detail);
    marches_[id] = std::move(marche);
}

std::optional<TDetailReversement> TRequetesReversementSemees::Reversedetail(std::int64_t reversementId) {
    const auto it = details_.find(reversementId);
    if (it == details_.end()) return std::nullopt;
    return it->second;
}

std::vector<TLigneMarcheReversement> TRequetesReversementSemees::LireInfosMarche(std::int64_t reversementId) {
    const auto it = marches_.find(reversementId);
    return it == marches_.end() ? std::vector<TLigneMarcheReversement>{} : it->second;
}

}  // namespace qor::pilvo::mandating
