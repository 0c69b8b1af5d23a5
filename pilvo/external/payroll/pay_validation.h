#pragma once
// The validation of the received pay liquidations into liquidations, all at once, in one transaction
// per attempt: the pending "PY" receptions of the establishment are locked and read first (another
// user's validation meanwhile leaves none: "Validation effectuée par un autre utilisateur"); every
// line of their records not rejected must have its nature account; the lines are grouped by chapter,
// account, nature account, the reference's first 30 characters, link and settlement accounts and
// supplier, each group one liquidation of origin "P" (its documents counted once per record); then
// exactly the receptions read are confirmed.
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "framework/session_context.h"
#include "platform/db/paged_query.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::external {

struct TResultatValidationPaye {
    bool validee = false;
    QString message;  // the warning when not validated
    int liquidations = 0;
};

// One amount line of a pay record, as the detail shows it.
struct TLigneLiqExt {
    QString codeGestion;
    Currency montant;
    QString erreurs;
};

// One pending pay record, as the detail reads it: its first nature account's lines summed.
struct TLiqExt {
    std::int64_t payeId = 0;
    std::int64_t fournisseurId = -1;
    QString fournisseur;  // code - company name
    bool rejet = false;
    QString reference;
    QDate dateSaisie, dateReception;
    QString erreurs, numeroFournisseur, partielle, origine;
    int nbPieces = 0;
    int imputationId = -1;
    QString chapitre, compte;
    int compteId = -1;  // the nature account (-1 while none)
    Currency montant;
    bool confirme = false;
    std::vector<TLigneLiqExt> lignes;
    bool ImputationIncorrecte() const;
    bool MontantNegatif() const;
};

class TdmLiqExt {
  public:
    TdmLiqExt(TdmMain& dm, const SessionContext& contexte);

    // The list of the pending records under a selection (0 all, 1 to complete, 2 rejected), read a
    // page at a time: one row per record and nature account, columns PAYE_ID, CHAPITRE_COMPTE,
    // NUMERO (the nature account, shown for a class heading only), MONTANT, FOURNISSEUR, REJET ("Oui"
    // or blank), COMPTE_ID, CODE_REJET.
    void DefinirRequeteGrilleVisu(int selection);
    db::PagedQuery qrGrilleVisu;
    // The record of the list's current row; -1 when the list is closed or empty.
    std::int64_t GetCurrentPaye();
    void SetCurrentPaye(std::int64_t payeId);

    const SessionContext& Contexte() const { return contexte_; }
    TdmMain& Main() { return dm_; }
    db::Connection& Connexion();
    // The establishment's account of a reference account, -1 when it has none.
    int CompteDeReference(int compteReferenceId);
    // A record's line may have no budget line (it was rejected for it): its chapter and account are
    // then found by the codes it carries. The establishment's expense chapter of that reference code,
    // -1 when none.
    int RechercheChapitre(const QString& code);
    // The account with that reference number among the chapter's budget lines, -1 when none.
    int RechercheCompteChapitre(int chapitreId, const QString& numero);

    // One record of the establishment, none when it is gone.
    std::optional<TLiqExt> LireLiquidation(std::int64_t payeId);
    // 3 when its reception is confirmed (or it is gone), 1 when its nature account is no longer
    // `compteIdListe`, 0 otherwise.
    int EtatLiquidation(std::int64_t payeId, int compteIdListe);

    // No line of a pending record not rejected lacks its nature account.
    bool ToutesCompletes();
    bool LiqExtEnAttente();
    TResultatValidationPaye Valider();

    // The detail's save: every line of the record gets the establishment's account of that reference
    // account (opened when the establishment has none) as nature account. Raises EDBMAJImpossible with
    // what stopped it (the record validated meanwhile, another user's change), nothing written.
    // The waits ran out: the detail then refuses any further save.
    void AffecterCompteNature(std::int64_t payeId, int compteReferenceId);
    static const QString& TexteCompteNatureConcurrent();

    // Tests: runs in each attempt once the receptions are locked.
    void SetApresVerrou(std::function<void()> f) { apresVerrou_ = std::move(f); }

  private:
    TdmMain& dm_;
    SessionContext contexte_;
    std::function<void()> apresVerrou_;

    int validerLiquidations(const std::vector<std::int64_t>& receptions);
};

}  // namespace qor::pilvo::external
