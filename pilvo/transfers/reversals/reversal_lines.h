#pragma once
// The lines a definitive document writes on the reversal items it realises, inside the caller's
// transaction and retry loop. A liquidation on reversal mandates and a revenue entry on reversal
// revenue orders keep the same lines by the same rules, each in its own tables: the main line
// (DEPASSEMENT "N") moves its item's realised amount, checked first by the document's own test that
// nothing else holds the item; the overrun line (DEPASSEMENT "O") moves nothing. EDBMAJDeadLock asks
// for another attempt, EDBMAJImpossible stops the save.
#include <QString>
#include <cstdint>
#include <functional>

#include "framework/session_context.h"
#include "pilvo/shell/restrictions.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
namespace db {
class Query;
}
}  // namespace qor

namespace qor::pilvo {
class TLigneImputation;
class TExtourneLiquidee;
class TExtournesLiquidees;
}  // namespace qor::pilvo

namespace qor::pilvo::reversals {

struct TDomActDepassement;

// Where one kind of document keeps its lines on reversal items, and what it says when another user
// got there first.
struct TSorteExtourne {
    QString tableItems;           // the reversal items: MANDATS_EXTOURNES
    QString cleItem;              // their key, also the lines' link: MANDAT_EXTOURNE_ID
    QString tableLignes;          // LIQUIDATIONS_IMPUTATIONS
    QString cleLigne;             // LIQUIDATION_IMPUTATION_ID
    QString cleDocument;          // the document's key in its lines: LIQUIDATION_ID
    int TLigneImputation::*documentDeLigne;  // where a written line records its document
    QString itemModifie;          // the item realised meanwhile by someone else
    QString ligneModifiee;        // a line changed meanwhile
    QString origineDoublon;       // the log's place for a duplicate key
    // The document row locked for a save, giving its order column: "SELECT MANDAT_ID FROM LIQUIDATIONS
    // WHERE LIQUIDATION_ID = :L FOR UPDATE".
    QString verrouDocument;
    QString documentSupprime;     // the refusal when it is gone
    QString documentEmis;         // the refusal when it is on an order already
};

// The item a link realises (0 when none).
std::int64_t ExtourneDe(const TExtourneLiquidee& lien);
// What the main line of a link adds to its item's realised amount (nothing for an overrun line).
Currency EcartPrincipal(const TLigneImputation& l);

// The domain "OP-N-1" and the overrun activity (`activite`: "0CEXP", "0PEXP") of the establishment;
// ids 0 and codes empty when absent.
TDomActDepassement DomaineActiviteDepassement(TdmMain& dm, const QString& etablissementId, const QString& activite);
// `colonnes` (an expression over IMPUTATIONS) of the budget line of the four codes; zero when there
// is no such line.
Currency DisponibleLigne(TdmMain& dm, int serviceId, int domaineId, int compteId, int activiteId,
                         const QString& colonnes);

// The user's restrictions on the service, domain and activity columns, each with its AND; and their
// values bound on a statement that holds them.
QString RestrictionsLigne(const TRestrictions& r, const QString& service, const QString& domaine,
                          const QString& activite);
void LierRestrictions(const TRestrictions& r, db::Query& q);

class TLignesSurExtourne {
  public:
    // `verifier(document, item)` locks the item and refuses (EDBMAJDeadLock) when another pending
    // document holds it.
    using Verification = std::function<void(std::int64_t document, std::int64_t item)>;
    TLignesSurExtourne(TdmMain& dm, const TSorteExtourne& sorte, Verification verifier);

    // A write: a duplicate key is logged and asks for another attempt, as does any conflict.
    std::int64_t Executer(const QString& sql, const db::NamedValues& valeurs, const QString& doublon);
    // The item's realised amount moves by `ecart` on the value the base holds, never beyond its amount
    // nor below zero.
    void MajRealise(std::int64_t item, Currency ecart);
    // One line of `document` on `item`, its budget line found from its codes; the line takes its id.
    void InsererLigne(std::int64_t document, TLigneImputation& l, std::int64_t item);

    // The lines of a new document, those with an amount; false when there was none.
    bool EcrireCreation(std::int64_t document, TExtournesLiquidees& liens);
    // The changes of a stored document's lines; returns how many lines it keeps.
    int EcrireModification(std::int64_t document, TExtournesLiquidees& liens);
    // Before a document's deletion: its stored main lines, read again under lock, give back their
    // items' realised amounts.
    void RendreRealise(std::int64_t document);

    // The document still there and on no order, its row locked for the time of the save; refused
    // (EDBMAJImpossible) otherwise.
    void VerrouillerDocument(std::int64_t document);
    // A document's deletion: its lines give back what they realised, then `effacer` removes its rows.
    // A conflict asks for another attempt; any other failure is logged (`texteLog`, `lieuLog`) and
    // refused with `refus`.
    void Supprimer(std::int64_t document, const std::function<void()>& effacer, const QString& texteLog,
                   const QString& lieuLog, const QString& refus);

  private:
    TdmMain& dm_;
    const TSorteExtourne& sorte_;
    Verification verifier_;
};

}  // namespace qor::pilvo::reversals
