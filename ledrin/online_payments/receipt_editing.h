// A pending online receipt as its dialogs edit it in memory: the lines in list order, the stored
// lines taken out, the amounts a new line is offered, which lines may still change, and the rule
// that a pupil's receivable series is paid oldest first. Nothing here reads or writes the base:
// `TdmEncaissementTP::Corriger` saves the result in one transaction.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "ledrin/online_payments/pending_receipts.h"
#include "ledrin/receipts/receipt_lines.h"
#include "platform/text/currency.h"

namespace qor::ledrin::online_payments {

class EditionEncaissementTP {
  public:
    std::vector<LigneEncaissementTP> lignes;
    // Stored lines removed or replaced: amount 0, applied amount as loaded.
    std::vector<LigneEncaissementTP> supprimees;

    Currency Total() const;
    // The receivable numbers the lines bear, in list order.
    QStringList Numeros() const;
    // What the receipt still leaves to spread: its amount less the lines' total, the line at `index`
    // (when given) counted back, never below 0.
    Currency MontantRestant(Currency montantRecu, int index = -1) const;
    // True when the line at `index` bears a receivable of a pupil series (fifth character "1") and
    // another line bears a later receivable of the same series (same number from the third
    // character, larger two-digit prefix): the older line can then be neither changed nor removed.
    bool CreancePlusRecenteUtilisee(std::size_t index) const;
    // Takes the line out; a stored one is kept, amount 0, for the save.
    void Supprimer(std::size_t index);
    // Takes a line typed in the line dialog: `index` -1 appends it, else it replaces the line there.
    // A stored line whose receivable changes (to another, to none, from none) is taken out and a new
    // line takes its place; another stored line is marked changed. Returns the line's index.
    std::size_t Prendre(int index, const LigneEncaissementTP& saisie);
    // After an add: a new line on the receivable of a stored line taken out takes that stored line
    // over (its id and what it was loaded with), so that the row is updated, not deleted and
    // inserted again.
    void Reprendre(std::size_t index);
};

// The receipt's lines as loaded, each unchanged.
EditionEncaissementTP EditionDe(const std::vector<LigneEncaissementTP>& lignes);

// The oldest-first rule of a pupil's receivable series. `candidats`: the open receivables of the
// series, by number (the oldest first); `lignes`: the receipt's other lines. Empty when `numero`
// may be paid; otherwise the number to propose: the first candidate, passed on to the next while the
// lines settle it whole, kept when a line pays it only in part. Every other line of the receipt
// counts: what they put on a candidate is summed before comparing with what it can still take.
QString PlusAncienneCreanceProposee(const QString& numero, const std::vector<receipts::CreanceOfferte>& candidats,
                                    const std::vector<LigneEncaissementTP>& lignes);

// Whether the number belongs to a series paid oldest first (fifth character "1").
bool SerieAncienneDAbord(const QString& numero);

}  // namespace qor::ledrin::online_payments
