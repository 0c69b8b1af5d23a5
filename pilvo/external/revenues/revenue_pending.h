#pragma once
// The external invoices and credit notes awaiting validation: their list, and the saves of the detail
// window. Each save is one transaction. An invoice charged to a reversal revenue order is split inside
// it from the order's row, locked: the order's own line takes what remains of the order (this
// invoice's stored share given back first), the "0PEXP" line of "OP-N-1" the rest, and the order's
// realised amount moves by the difference, never set from a value a window showed.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "framework/session_context.h"
#include "pilvo/shell/restrictions.h"
#include "platform/db/paged_query.h"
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

// One item of a selection's search list: the filter value and its text.
struct TValeurFiltreRecExt {
    QString id;
    QString texte;
};

// One pending document as the detail window shows it. For an invoice in state "M" the budget-line
// ids are -1; `ordreId` is the reversal order its row carries (-1 when none).
struct TDocumentRecExt {
    std::int64_t factureId = 0, avoirId = 0;
    QString facture;
    int avoir = 0;
    Currency montant;
    int nbPieces = 0;
    QString etat;
    QString debiteur, adresse, codePostal, ville;
    int imputationId = -1, serviceId = -1, domaineId = -1, activiteId = -1, compteId = -1;
    QString service, domaine, activite, compte;  // the codes received
    std::int64_t ordreId = -1;
    QString debiteurExtourne;
    QString commentaire;
};

// A reversal revenue order a debtor's invoice may be charged to.
struct TOrdreExtourne {
    std::int64_t id = -1;
    int numero = 0, noOrdre = 0, noBordereau = 0;
    Currency montant, realise;
    QString reference, debiteur, service, compte;
    QString imputation;  // its budget line: service, domain, activity and account
    // "<number> : <service> - <account>", as the order combo shows it.
    QString Texte() const;
};

// What a save on a reversal order wrote.
struct TRepartitionExtourne {
    Currency surOrdre, depassement;
};

class TdmRecExtEnAttente {
  public:
    TdmRecExtEnAttente(TdmMain& dm, const SessionContext& contexte);
    const SessionContext& Contexte() const { return contexte_; }
    db::Connection& Connexion() { return conn(); }

    // The pending documents (state other than "V") of the establishment; `tousAdmis` true when there is
    // at least one and every one is "A". Filter value: the id chosen (selection 5: "0" yes, "1" no).
    // Sort 0 by invoice number, 1 by imputation.
    std::vector<TLigneRecExtAttente> RemplitGrilleVisu(SelectionRecExt selection, const QString& filtre,
                                                       int tri, bool& tousAdmis);
    // The same list for the window's grid, read a page at a time (qrGrilleVisu); columns
    // FACTURE_EXT_ID, AVOIR_EXT_ID, NUM_FAC, NUM_AV, EXTOURNE ("Oui" or blank), IMPUTATION (the received
    // service and account for a document on a reversal order), DEBITEUR, MONTANT, NB_PIECES, ETAT
    // ("A modifier" or "Admis"). Returns whether the list holds documents and all are admitted.
    bool OuvrirGrilleVisu(SelectionRecExt selection, const QString& filtre, int tri);
    db::PagedQuery qrGrilleVisu;

    // The search list of a selection (invoice, domain, activity, account; the two fixed items of
    // "Sur extourne"), over the pending documents.
    std::vector<TValeurFiltreRecExt> ListeFiltre(SelectionRecExt selection);

    // One pending document of the establishment; none when it is gone or validated.
    std::optional<TDocumentRecExt> RechercheFacture(std::int64_t factureId);
    std::optional<TDocumentRecExt> RechercheAvoir(std::int64_t avoirId);
    // The debtors of the establishment's open reversal orders, and of `courant` (the order an invoice is
    // charged to) even when it is fully realised.
    QStringList GetDebiteurs(std::int64_t courant);
    // A debtor's reversal orders still open, with `courant` (the order an invoice is charged to) even
    // when it is fully realised.
    std::vector<TOrdreExtourne> GetRecExtourne(const QString& debiteur, std::int64_t courant);
    // What the excess line of an order ("0PEXP" of "OP-N-1", the order's service and account) still
    // has to collect; 0 when that line is not opened yet.
    Currency DisponibleDepassement(std::int64_t ordreId);
    // The invoice has an excess row on an order that has room again: its split must be made again.
    bool DepassementARecalculer(std::int64_t factureId);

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
    Currency disponibleDepassement(std::int64_t ordreId);
    TdmMain& dm_;
    SessionContext contexte_;
    // The logged-in user's restrictions; none without a user (a tool or a test of the module alone).
    std::optional<TRestrictions> restrictions_;
    std::function<void()> avantVerrou_;

    // The condition (each part with its AND) a reversal order X, its budget line I, service S, SR and
    // activity A must meet to take an external invoice; and its values bound on a statement.
    QString conditionOrdreOffert() const;
    void lierOrdreOffert(db::Query& q) const;

    db::Connection& conn();
    void sauver(const std::function<void()>& ecrire);
    void verrouillerFacture(std::int64_t factureId);
    void annulerExtourne(std::int64_t factureId);
};

}  // namespace qor::pilvo::external
