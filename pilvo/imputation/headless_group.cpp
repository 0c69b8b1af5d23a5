/*
 * Keeps rows of lines in memory and plays the part of the combo widgets for a controller. The
 * controller adds and selects lines through the group interface; each selection calls back its
 * hook, whose result becomes the row's amount. A selection is an index into the row's lines, -1
 * meaning none, so emptying a row must reset both together. Row numbers are checked by at() in
 * most calls, and a wrong one throws std::out_of_range.
 */
#include "pilvo/imputation/headless_group.h"

using namespace qor::pilvo::budget;

namespace qor::pilvo::imputation {

TGroupeSansFenetre::TGroupeSansFenetre(int lignes) { SetNombreLignes(lignes); }

// Added rows start empty, enabled and without selection; removed rows take their lines and choice
// with them. A negative count must not be passed, since the cast would turn it into a huge size.
void TGroupeSansFenetre::SetNombreLignes(int lignes) { rangs_.resize(static_cast<std::size_t>(lignes)); }

void TGroupeSansFenetre::AjouterLigne(int ligne, const QString& texte, const TICRecord& record) {
    rangs_.at(ligne).lignes.emplace_back(texte, record);
}

// The index and the amount go with the lines, otherwise the selection would point past the end of
// the list. Whether the row is enabled does not change.
void TGroupeSansFenetre::ViderLigne(int ligne) {
    Rang& r = rangs_.at(ligne);
    r.lignes.clear();
    r.selection = -1;
    r.montant = Currency();
}

void TGroupeSansFenetre::ViderTout() {
    for (int i = 0; i < NombreLignes(); ++i) ViderLigne(i);
}

// Drops the choice and its amount but keeps the lines, so the row can be chosen from again without
// a new fill.
void TGroupeSansFenetre::EffacerLigne(int ligne) {
    rangs_.at(ligne).selection = -1;
    rangs_.at(ligne).montant = Currency();
}

int TGroupeSansFenetre::GetId(int ligne) const {
    const Rang& r = rangs_.at(ligne);
    return r.selection < 0 ? -1 : r.lignes[r.selection].second.Id;
}

// Stops at row 4 because only the first four rows stand for a reference type.
TReferenceTypes TGroupeSansFenetre::GetRenseignes() const {
    TReferenceTypes t;
    for (int i = 0; i < NombreLignes() && i < 4; ++i)
        if (rangs_[i].selection >= 0) t.insert(ReferenceTypeAt(i));
    return t;
}

// Rewrites the four references and the set of filled ones; the other fields of ref, such as
// ImputationId, keep their values. A row that is missing or has no choice gives a default
// reference, so nothing from an earlier read remains.
void TGroupeSansFenetre::LireReferences(TReferenceDatas& ref) const {
    ref.Renseignes = GetRenseignes();
    const auto rec = [&](int i) -> const TICRecord* {
        if (i >= NombreLignes() || rangs_[i].selection < 0) return nullptr;
        return &rangs_[i].lignes[rangs_[i].selection].second;
    };
    // The reserve is copied on request: the account needs it, the service does not.
    const auto refRef = [&](int i, TRefReference& r, bool reserve) {
        r = TRefReference{};
        if (const TICRecord* x = rec(i)) {
            r.Id = x->Id;
            r.RefId = x->RefId;
            r.Code = x->Code;
            if (reserve) r.Reserve = x->Reserve;
            r.Montant = rangs_[i].montant;
        }
    };
    const auto resRef = [&](int i, TResReference& r) {
        r = TResReference{};
        if (const TICRecord* x = rec(i)) {
            r.Id = x->Id;
            r.Reserve = x->Reserve;
            r.Code = x->Code;
            r.Montant = rangs_[i].montant;
        }
    };
    refRef(0, ref.Service, false);
    resRef(1, ref.Domaine);
    resRef(2, ref.Activite);
    refRef(3, ref.Compte, true);
}

// The index is set before the references are read, so that the hook sees the new choice in ref.
// The row's amount in ref is still the previous one, as the new amount is what the hook returns.
void TGroupeSansFenetre::selectionner(int ligne, int index) {
    rangs_.at(ligne).selection = index;
    TReferenceDatas ref;
    LireReferences(ref);
    const Currency m = OnComboboxSelectItem ? OnComboboxSelectItem(ReferenceTypeAt(ligne), ref) : Currency();
    // The hook may have emptied the row the choice was made in (never in practice): keep the
    // amount only when the line is still chosen.
    if (rangs_.at(ligne).selection == index) rangs_[ligne].montant = m;
}

// -1 clears the row without calling the hook. An id that is not in the list changes nothing: the
// earlier choice and amount remain. The first line wins if an id occurs twice.
void TGroupeSansFenetre::SelectId(int ligne, int id) {
    if (id == -1) {
        EffacerLigne(ligne);
        return;
    }
    const Rang& r = rangs_.at(ligne);
    for (int i = 0; i < static_cast<int>(r.lignes.size()); ++i)
        if (r.lignes[i].second.Id == id) {
            // Returns at once because the hook may empty or refill this row, after which the loop
            // could not go on.
            selectionner(ligne, i);
            return;
        }
}

// Returns to the starting state: no choices, and only the first row enabled. The lists are kept.
void TGroupeSansFenetre::AppliquerActivation() {
    for (int i = 0; i < NombreLignes(); ++i) {
        EffacerLigne(i);
        rangs_[i].actif = i == 0;
    }
}

void TGroupeSansFenetre::Entrer(int ligne) {
    if (OnComboboxEnter) OnComboboxEnter(ReferenceTypeAt(ligne));
}

// The code must match exactly, padding included, since nothing is trimmed. When it is not found
// the current choice stays.
bool TGroupeSansFenetre::Choisir(int ligne, const QString& code) {
    const Rang& r = rangs_.at(ligne);
    for (int i = 0; i < static_cast<int>(r.lignes.size()); ++i)
        if (r.lignes[i].second.Code == code) {
            selectionner(ligne, i);
            return true;
        }
    return false;
}

// Same order as Codes, so a position means the same line in both and in Selection().
QStringList TGroupeSansFenetre::Textes(int ligne) const {
    QStringList t;
    for (const auto& [texte, record] : rangs_.at(ligne).lignes) t << texte;
    return t;
}

QStringList TGroupeSansFenetre::Codes(int ligne) const {
    QStringList t;
    for (const auto& [texte, record] : rangs_.at(ligne).lignes) t << record.Code;
    return t;
}

}  // namespace qor::pilvo::imputation
