#pragma once
// The external invoices and credit notes awaiting validation: their list, and the saves of the detail
// window. Each save is one transaction. An invoice charged to a reversal revenue order is split inside
// it from the order's row, locked: the order's own line takes what remains of the order (this
// invoice's stored share given back first), the "0PEXP" line of "OP-N-1" the rest, and the order's
// realised amount moves by the difference, never set from a value a window showed.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
namespace db {
class Connection;
}
}  // namespace qor

namespace qor::pilvo::external {

// One row of the pending list.
struct TLigneRecExtAttente {
    std::int64_t factureId = 0, avoirId = 0;
    QString facture;
    int avoir = 0;
    bool surExtourne = false;
    QString imputation, debiteur;
    Currency montant;
    // What the print shows: a credit note negative; a document on a reversal order, the order's share.
    Currency montantImpression;
    int nbPieces = 0;
    QString etat;  // "A", "M"
};

// Selections of the list: all, one invoice, one domain, one activity, one account, on reversal or not.
enum class SelectionRecExt { Tout = 0, Facture, Domaine, Activite, Compte, SurExtourne };

// What a save on a reversal order wrote.
struct TRepartitionExtourne {
    Currency surOrdre, depassement;
};

class TdmRecExtEnAttente {
  public:
    TdmRecExtEnAttente(TdmMain& dm, const SessionContext& contexte);

    // The pending documents (state other than "V") of the establishment; `tousAdmis` true when there is
    // at least one and every one is "A". Filter value: the id chosen (selection 5: "0" yes, "1" no).
    // Sort 0 by invoice number, 1 by imputation.
    std::vector<TLigneRecExtAttente> RemplitGrilleVisu(SelectionRecExt selection, const QString& filtre,
                                                       int tri, bool& tousAdmis);

    // An invoice on the current budget: its budget line of (service, domain, activity, account),
    // created when missing; a charge to a reversal order given back; state "A".
    void MajFacture(std::int64_t factureId, int pieces, const QString& commentaire, int serviceId,
                    int domaineId, int activiteId, int compteId);
    void MajAvoir(std::int64_t avoirId, int pieces, const QString& commentaire);
    // An invoice charged to the reversal order `ordreId`, split as above.
    TRepartitionExtourne EnregistrerExtourne(std::int64_t factureId, std::int64_t ordreId, int pieces,
                                             const QString& commentaire);
    // What the order still has for this invoice: its amount less realised, plus the invoice's own share.
    Currency ResteAExtourner(std::int64_t ordreId, std::int64_t factureId);

    // Tests: runs inside a reversal save's transaction, before the order is locked.
    void SetAvantVerrou(std::function<void()> f) { avantVerrou_ = std::move(f); }

  private:
    TdmMain& dm_;
    SessionContext contexte_;
    std::function<void()> avantVerrou_;

    db::Connection& conn();
    void sauver(const std::function<void()>& ecrire);
    void verrouillerFacture(std::int64_t factureId);
    void annulerExtourne(std::int64_t factureId);
};

}  // namespace qor::pilvo::external
