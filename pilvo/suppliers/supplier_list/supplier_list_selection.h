#pragma once
// What the supplier list hands to its print. Element 0 is the list's selection kind × 10 + its sort;
// elements 1 to n are the FOURNISSEUR_ID of the rows the user chose in the grid (n may be 0). The
// layout is the one TSelectionFournisseurs::ids expects for kind -1, so the print re-runs the list's
// own query on exactly these rows.
#include <QString>
#include <cstdint>
#include <vector>

#include "pilvo/suppliers/suppliers.h"

namespace qor::pilvo::supplier_list {

using TabSelectionFournisseurs = std::vector<std::int64_t>;

TabSelectionFournisseurs NouvelleSelectionFournisseurs(int selection, int tri, const std::vector<std::int64_t>& ids);
inline int SelectionDe(const TabSelectionFournisseurs& tab) { return tab.empty() ? 0 : static_cast<int>(tab[0] / 10); }
inline int TriDe(const TabSelectionFournisseurs& tab) { return tab.empty() ? 0 : static_cast<int>(tab[0] % 10); }
inline bool ASelectionnes(const TabSelectionFournisseurs& tab) { return tab.size() > 1; }

// The suppliers a print shows: those the list displayed (its kind, search text, conditions and sort),
// or only the chosen rows, in the list's sort.
suppliers::TSelectionFournisseurs SelectionImpression(const TabSelectionFournisseurs& tab, const QString& texte,
                                           const ConditionList& conditions, bool seulementSelectionnes);

}  // namespace qor::pilvo::supplier_list
