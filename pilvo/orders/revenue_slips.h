#pragma once
// Revenue slips: every item of the establishment still waiting for a revenue order (input revenues,
// edited mémoires, positive mémoire corrections, external invoices of a confirmed reception) is
// turned into revenue orders (ORDRES_RECETTES) on one new numbered slip (BORDEREAUX, ORIGINE "RC"),
// the orders numbered in the budget nomenclature's order and their amounts moved from the counters
// of revenues awaiting an order to those of revenues issued.
//
// `GenererBordereau` and the steps below it write inside the caller's transaction and let every
// database error through; `EditionBordereau` is the frame that opens the transaction, hands the new
// slip to the printing and commits only what was printed.
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/session_context.h"
#include "platform/db/connection.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::orders {

// The payload of a slip node: the slip's id (-1 for the items awaiting a slip) and its orders' total.
struct TNoeudBordereau {
    std::int64_t BordereauID = -1;
    Currency Montant;
    TNoeudBordereau() = default;
    TNoeudBordereau(std::int64_t id, Currency montant) : BordereauID(id), Montant(montant) {}
};

// One node of the slip tree, children in display order.
struct TNoeudArbre {
    QString libelle;
    TNoeudBordereau noeud;
    std::vector<TNoeudArbre> enfants;
};

enum class TIssueGeneration {
    Cree,        // a slip was generated, printed and committed
    NonImprime,  // generated but not printed: rolled back, every item pending again
    Aucune,      // nothing pending: rolled back
    DateRefusee, // the working date is before the last slip's: nothing started
    Concurrence, // another user was generating (1062 or 1205): rolled back
    Erreur,      // any other failure: logged, rolled back
};

struct TResultatGeneration {
    TIssueGeneration issue = TIssueGeneration::Aucune;
    std::int64_t bordereauId = -1;
    QString message;  // the warning the window shows; empty when a slip was made
};

class TdmBordereauxRecette {
  public:
    TdmBordereauxRecette(TdmMain& dm, const SessionContext& session);

    // The mandate date of the establishment's highest-numbered revenue slip, as last read by
    // ConstruireArbreBordereaux (invalid before or when there is none).
    QDate DateDernierBordereau;

    // Root "Bordereaux de Recettes", child 0 the pending node, then the slips with orders, newest
    // first. Failures are logged and the tree keeps what was built.
    TNoeudArbre ConstruireArbreBordereaux();

    int NumeroBordereauSuivant();
    int NumeroOrdreSuivant();
    bool ControlerDateTravail() const;

    // The new slip's id, or -1 when nothing was pending (the caller rolls back).
    std::int64_t GenererBordereau();
    int GenererOrdresRecettesSaisies(std::int64_t bordereauId);
    int GenererOrdresMemoires(std::int64_t bordereauId);
    int GenererOrdresRectificatifs(std::int64_t bordereauId);
    int GenererOrdresFacturesExt(std::int64_t bordereauId);
    void MettreAJourImputations(std::int64_t bordereauId);
    void RenumeroterOrdres(std::int64_t bordereauId);

    // The generation frame: date check, transaction, generation, `imprimer` (true when the slip was
    // printed), then commit when printed and roll back on every other path.
    TResultatGeneration EditionBordereau(const std::function<bool(std::int64_t)>& imprimer);

  private:
    db::Connection& connexion();
    std::int64_t nouvelOrdre(std::int64_t bordereauId, const QString& origine);
    void lier(const char* table, const char* cle, std::int64_t item, std::int64_t ordre);

    TdmMain& dm_;
    SessionContext session_;
};

const QString& TexteDateTravailRecettes();
const QString& TexteAucuneRecette();
const QString& TexteConcurrenceRecettes();
const QString& TexteErreurRecettes();

}  // namespace qor::pilvo::orders
