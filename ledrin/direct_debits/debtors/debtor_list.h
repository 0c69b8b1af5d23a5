#pragma once
// What the debtor list and the debtor form read besides the debtor himself: the establishments they
// offer, the values of the list's search box per selection kind, and the list itself as a paged query
// composed from `ComposerListe`'s parts (every value bound).
#include <QString>
#include <vector>

#include "ledrin/direct_debits/debtors/debtors.h"
#include "platform/db/paged_query.h"

namespace qor::ledrin::direct_debits::debtors {

struct EtablissementDebiteurs {
    QString code, patronyme;
    bool prelevement = false, categories = false;
};
// `seul` empty: the establishments of general accounting the user may access that collect by direct
// debit or still hold debtors (the list's, and a stored debtor's); else that one.
std::vector<EtablissementDebiteurs> LireEtablissements(TdmMain& dm, const SessionContext& ctx, const QString& seul = {});
// Those that collect by direct debit only: where a new debtor may be created.
std::vector<EtablissementDebiteurs> LireEtablissementsAvecPrelevement(TdmMain& dm, const SessionContext& ctx);

// A search-box value: its text and what the list filters on (the debtor id for kind 7, else the text).
struct ValeurSelection {
    QString texte, valeur;
};
// Kinds 5 holders, 6 pupils, 7 numbers of the debtors with a holder (by id), 8 mandate references,
// 9 IBANs; none for the others.
std::vector<ValeurSelection> ValeursSelection(TdmMain& dm, int selection, const QString& etablissement);

// The list in `q` (reopened), ordered as `tri` asks, the debtor id last so that the order is unique.
void OuvrirListePaginee(db::PagedQuery& q, const QString& etablissement, int selection, const QString& valeur, int tri);

}  // namespace qor::ledrin::direct_debits::debtors
