/*
 * Edits go through two lists. A line whose id is -1 was never stored and can simply vanish, while
 * a stored one moves from `lignes` to `supprimees` when it is removed or its receivable changes.
 * `Prendre` and `Supprimer` make those moves, and `Reprendre`, run after an add, can bring a
 * stored row back. The other functions only compute over the lines: totals, what is left to
 * spread, and the order in which a pupil's receivables may be paid.
 */
#include "ledrin/online_payments/receipt_editing.h"

namespace qor::ledrin::online_payments {

using Maj = LigneEncaissementTP::Maj;

// A number under five characters counts as outside such a series; the size test also guards the
// read at position 4.
bool SerieAncienneDAbord(const QString& numero) { return numero.size() >= 5 && numero.at(4) == QLatin1Char('1'); }

Currency EditionEncaissementTP::Total() const {
    Currency t;
    for (const auto& l : lignes) t += l.montant;
    return t;
}

QStringList EditionEncaissementTP::Numeros() const {
    QStringList r;
    for (const auto& l : lignes)
        if (!l.numeroCreance.isEmpty()) r << l.numeroCreance;
    return r;
}

// With 100 received and lines of 60 and 30, an appended line is offered 10, while editing the
// second line offers 10 + 30 = 40.
Currency EditionEncaissementTP::MontantRestant(Currency montantRecu, int index) const {
    Currency reste = montantRecu - Total();
    if (index >= 0 && static_cast<std::size_t>(index) < lignes.size()) reste += lignes[static_cast<std::size_t>(index)].montant;
    return reste > Currency() ? reste : Currency();
}

bool EditionEncaissementTP::CreancePlusRecenteUtilisee(std::size_t index) const {
    if (index >= lignes.size()) return false;
    const QString& n = lignes[index].numeroCreance;
    if (!SerieAncienneDAbord(n)) return false;
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        const QString& autre = lignes[i].numeroCreance;
        // With 23001045 at `index`, a line on 24001045 shares the tail 001045 and 24 > 23, so the
        // older line is locked.
        if (i == index || autre.size() < 3 || autre.mid(2) != n.mid(2)) continue;
        if (autre.left(2).toInt() > n.left(2).toInt()) return true;
    }
    return false;
}

void EditionEncaissementTP::Supprimer(std::size_t index) {
    if (index >= lignes.size()) return;
    LigneEncaissementTP l = lignes[index];
    lignes.erase(lignes.begin() + static_cast<std::ptrdiff_t>(index));
    if (l.id == -1) return;
    l.montant = Currency();
    l.maj = Maj::Supprimee;
    supprimees.push_back(std::move(l));
}

std::size_t EditionEncaissementTP::Prendre(int index, const LigneEncaissementTP& saisie) {
    const bool remplace = index >= 0 && static_cast<std::size_t>(index) < lignes.size();
    LigneEncaissementTP l;
    l.maj = Maj::Nouvelle;
    if (remplace) {
        l = lignes[static_cast<std::size_t>(index)];
        // The test is against the receivable as loaded: a stored row stays bound to it. Otherwise
        // the old row leaves at amount 0 and the typed values go into a fresh line that carries
        // none of the loaded amounts.
        if (l.id != -1 && saisie.creanceId != l.creanceIdCharge) {
            LigneEncaissementTP ancienne = l;
            ancienne.montant = Currency();
            ancienne.maj = Maj::Supprimee;
            supprimees.push_back(std::move(ancienne));
            l = LigneEncaissementTP{};
            l.maj = Maj::Nouvelle;
        } else if (l.id != -1) {
            l.maj = Maj::Modifiee;
        }
    }
    l.creanceId = saisie.creanceId;
    l.numeroCreance = saisie.creanceId != 0 ? saisie.numeroCreance : QString();
    l.compteId = saisie.compteId;
    l.numeroCompte = saisie.numeroCompte;
    l.reference = saisie.reference;
    l.montant = saisie.montant;
    l.recetteExterne = saisie.recetteExterne;
    l.etat = QStringLiteral("M");
    if (remplace) {
        lignes[static_cast<std::size_t>(index)] = std::move(l);
        return static_cast<std::size_t>(index);
    }
    lignes.push_back(std::move(l));
    return lignes.size() - 1;
}

void EditionEncaissementTP::Reprendre(std::size_t index) {
    if (index >= lignes.size()) return;
    LigneEncaissementTP& l = lignes[index];
    if (l.id != -1 || l.creanceId == 0) return;
    for (auto s = supprimees.begin(); s != supprimees.end(); ++s) {
        if (s->creanceIdCharge != l.creanceId) continue;
        l.id = s->id;
        l.creanceIdCharge = s->creanceIdCharge;
        l.compteIdCharge = s->compteIdCharge;
        l.montantInitial = s->montantInitial;
        l.montantAffecte = s->montantAffecte;
        l.maj = Maj::Modifiee;
        // Erasing the entry keeps one id from being both updated and deleted at the save. It also
        // invalidates the iterator, so the loop must end here.
        supprimees.erase(s);
        return;
    }
}

EditionEncaissementTP EditionDe(const std::vector<LigneEncaissementTP>& lignes) {
    EditionEncaissementTP e;
    e.lignes = lignes;
    for (auto& l : e.lignes) l.maj = Maj::Inchangee;
    return e;
}

// Take candidates A (total 100, 40 realised) and B. Without a line on A, A is proposed. A line of
// 50 on A gives 90 < 100, so A is still proposed. A line of 60 settles it, B becomes the proposal,
// and asking for B itself then returns empty.
QString PlusAncienneCreanceProposee(const QString& numero, const std::vector<receipts::CreanceOfferte>& candidats,
                                    const std::vector<LigneEncaissementTP>& lignes) {
    if (!SerieAncienneDAbord(numero) || candidats.empty()) return {};
    QString proposition = candidats.front().numero;
    for (std::size_t i = 0; i < candidats.size(); ++i) {
        const receipts::CreanceOfferte& c = candidats[i];
        if (c.numero == numero) break;
        Currency surCandidat;
        bool touchee = false;
        for (const auto& l : lignes)
            if (l.creanceId != 0 && l.numeroCreance == c.numero) {
                surCandidat += l.montant;
                touchee = true;
            }
        if (!touchee) break;
        // An older receivable the receipt pays only in part must be paid whole first.
        if (c.montantRealise + surCandidat < c.montantTotal) return c.numero;
        if (i + 1 < candidats.size()) proposition = candidats[i + 1].numero;
    }
    return proposition == numero ? QString() : proposition;
}

}  // namespace qor::ledrin::online_payments
