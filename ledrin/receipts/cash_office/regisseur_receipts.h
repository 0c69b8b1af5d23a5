#pragma once
// Régisseur receipts awaiting posting: received from a cash office with their lines in state 'A'
// (counted in the receivable), 'R' (to correct, counted nowhere) or 'M' (changed here, counted). A
// deletion gives back only what was counted, and the journal's total follows the receipts' amounts.
// Every write is one transaction that re-reads what it changes with a locking read.
#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::cash_office {

// "Admis", "A modifier", "Modifié"; any other code as it is.
QString LibelleEtat(const QString& etat);

struct EncaissementRegisseur {
    std::int64_t id = 0, receptionId = 0;
    int numero = 0;
    Currency montant;
    QString partieVersante, comptePaiement, etat, numeroCheque;
    QDate dateSaisie;
};

struct LigneRegisseur {
    std::int64_t id = 0, creanceId = 0, compteId = 0;
    QString numeroCreance, numeroCompte, reference, etat;
    Currency montant;
    bool recetteExterne = false;
};

class TdmEncaissementRegisseur {
  public:
    TdmEncaissementRegisseur(TdmMain& dm, const SessionContext& ctx);

    // The receipts awaiting posting received through an authorisation of the régisseur in the
    // establishment; `numeroCheque` empty: all; `tri` 0 by number then payer, 1 by payer then number.
    std::vector<EncaissementRegisseur> DefinirRequeteGrilleVisu(const QString& etablissementId, std::int64_t regisseurId,
                                                                int tri = 0, const QString& numeroCheque = {});
    // The receipt when it still awaits posting with that amount.
    std::optional<EncaissementRegisseur> ControlerEncaissement(std::int64_t id, Currency montant);
    std::vector<LigneRegisseur> RechercherLignesEncaissement(std::int64_t id);

    // Removes one line: an 'A' or 'M' line gives its amount back to its receivable, an 'R' line
    // leaves it; the receipt's amount and its journal's total go down by the line; the receipt's
    // state follows its remaining lines. 219 when the receipt or the line is gone, 276 once posted,
    // 229 when the line changed since it was read (`montantLu`); 0 when done.
    int SupprimerLigneEncaissement(std::int64_t ligneId, Currency montantLu);
    // Deletes the receipt and its lines, giving back what its lines counted and taking its amount
    // off the journal's total; 219, 276, 229 (amount changed since listed) as above.
    int SupprimerEncaissement(std::int64_t id, Currency montantLu);

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    bool droitEcriture() const;
};

}  // namespace qor::ledrin::cash_office
