#pragma once
// Reduction slips: every item of the establishment that lowers a revenue already due (reduction
// entries, negative mémoire corrections, credit notes of external invoices) is turned into
// reduction orders (ORDRES_ANNUL_RECETTES) on one new numbered slip (BORDEREAUX, ORIGINE "AR"),
// the orders numbered by service code and account number. No budget-line counter moves here.
//
// The generation writes inside the caller's transaction and lets every error through; a credit note
// whose invoice was never ordered stops it with EGenerationImpossible. `EditionBordereau` is the
// frame that opens the transaction, hands the new slip to the printing and commits only what was
// printed. The lists, the grid of issued orders, their printed list and the extraction
// "REDUCTIONS_RECETTES" are read with the same selection rules as the revenue family's.
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>

#include "framework/exceptions.h"
#include "framework/session_context.h"
#include "pilvo/orders/revenue/revenue_slips.h"
#include "platform/db/paged_query.h"
#include "platform/db/query.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::orders {

// A generation that must not go on (a credit note on an invoice without revenue order).
class EGenerationImpossible : public EQorError {
  public:
    using EQorError::EQorError;
};

// Origins of the reduction grid: 0 any, 1 entries (I), 2 corrections (M), 3 credit notes (E).
enum TOrigineReduction : int { orIndifferente = 0, orSaisie = 1, orMemoire = 2, orExterne = 3 };

class TdmBordereauxReduction {
  public:
    TdmBordereauxReduction(TdmMain& dm, const SessionContext& session);

    // Root "Bordereaux Réductions Recettes", child 0 the pending node, then the slips with orders,
    // newest first. Failures are logged and the tree keeps what was built.
    TNoeudArbre ConstruireArbreBordereaux();

    int NumeroBordereauSuivant();
    int NumeroOrdreSuivant();

    // The new slip's id, or -1 when nothing was pending (the caller rolls back).
    std::int64_t GenererBordereau();
    int GenererOrdresReductionsSaisies(std::int64_t bordereauId);
    int GenererOrdresRectificatifs(std::int64_t bordereauId);
    int GenererOrdreAvenant(std::int64_t bordereauId);
    void RenumeroterOrdres(std::int64_t bordereauId);

    // Transaction, generation, `imprimer` (true when printed), commit only when printed.
    TResultatGeneration EditionBordereau(const std::function<bool(std::int64_t)>& imprimer);

    // ---- the grid, its printed list and the extraction. The selection's `origine` is a
    // TOrigineReduction; a failed grid query leaves it closed, logged, with a 0 total.
    db::PagedQuery tqGrilleVisu;
    db::Query tqDate;
    db::Query tqEditionListe;
    db::Query tqEditionOrdre;
    db::Query tqEditionEtatRecap;
    db::Query tqEditionEtatRecapConv;
    Currency TotalGrille;

    void DefinirRequeteGrilleVisu(const TSelectionOrdres& selection);
    void DefinirRequeteEditionListe(const TSelectionOrdres& selection);
    void PreparerEditionBordereau(std::int64_t bordereauId);
    // ---- the detail lists, the date bounds and the selection values; a failure is logged and
    // leaves the list closed (or empty).
    db::Query tqDetail;
    void VoirListeBordereaux();
    void VoirListeOrdres(std::int64_t bordereauId);
    void VoirListeRecettesEnAttente();
    static QString OrigineAttenteGetText(int code);
    TBornesDates LireBornesDates(int type);
    std::vector<TValeurSelection> RemplirValeursSelection(int type);

    // One reduction order in detail: its header, rejection, imputation and, for an entry, the revenue
    // order and slip of the line it reduces (-1 for corrections and credit notes). Logged, not
    // raised, when it fails.
    db::Query tqReductionDetail;
    void DefinirRecettedetail(std::int64_t id);

    static CritereList CriteresSelection(const QString& etablissement);
    static QString OrigineGrilleGetText(const QString& libelle);

    TResultatExtraction ExtractionReductionExecute(const QString& fichier);
    void CreerTableDBF(const QString& fichier);
    TResultatExtraction ExtractionReductionDbfExecute();

    TdmMain& Main() { return dm_; }
    const SessionContext& Session() const { return session_; }

  private:
    db::Connection& connexion();
    db::NamedValues valeursSelection(const TSelectionOrdres& s, const QString& sql) const;

    TdmMain& dm_;
    SessionContext session_;
    QString cheminDbf_;
};

const QString& TexteAucuneReduction();
const QString& TexteConcurrenceReductions();
const QString& TexteErreurReductions();
const QString& TexteFactureNonEditee();

}  // namespace qor::pilvo::orders
