/*
 * Packs the supplier list's kind, sort and chosen ids into one array, and turns that array back
 * into the selection a print queries.
 */
#include "pilvo/suppliers/supplier_list/supplier_list_selection.h"

using namespace qor::pilvo::suppliers;

namespace qor::pilvo::supplier_list {

TabSelectionFournisseurs NouvelleSelectionFournisseurs(int selection, int tri, const std::vector<std::int64_t>& ids) {
    TabSelectionFournisseurs tab;
    tab.reserve(ids.size() + 1);
    // Kind 3 with sort 2 gives 32; the sort must stay within 0 to 9 to be read back.
    tab.push_back(static_cast<std::int64_t>(selection) * 10 + tri);
    tab.insert(tab.end(), ids.begin(), ids.end());
    return tab;
}

TSelectionFournisseurs SelectionImpression(const TabSelectionFournisseurs& tab, const QString& texte,
                                           const ConditionList& conditions, bool seulementSelectionnes) {
    TSelectionFournisseurs s;
    s.tri = TriDe(tab);
    if (seulementSelectionnes && ASelectionnes(tab)) {
        s.type = sfListe;
        // Element 0 goes along with the ids, as this layout requires.
        s.ids = tab;
        return s;
    }
    s.type = SelectionDe(tab);
    s.texte = texte;
    s.conditions = conditions;
    return s;
}

}  // namespace qor::pilvo::supplier_list
