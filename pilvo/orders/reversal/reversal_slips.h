#pragma once
// Reversal-order slips: every reversal of the establishment still waiting for an order (a sum a
// supplier owes back on an expense) gets its own reversal order (ORDRES_REVERSEMENT) on one new
// numbered slip (BORDEREAUX, ORIGINE "RV"), numbered in the order of service code and account number
// and never renumbered; no budget-line counter moves. The module also lists the slips, a slip's
// orders and the pending reversals, reads the grid of issued orders by a selection, one reversal in
// detail with its market split (the reversal-order dialog reads it through TRequetesReversement),
// the slip document's rows, and writes the general and market extractions "REVERSEMENTS".
//
// `GenererBordereau` writes inside the caller's transaction and lets every database error through;
// `EditionBordereau` is the frame that commits only a printed slip. A reversal whose budget line has
// no domain or activity is listed, printed, extracted and viewed like the others, its codes empty.
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "framework/advanced_selection.h"
#include "framework/session_context.h"
#include "pilvo/expenses/mandating/reversal_order_queries.h"
#include "pilvo/orders/order_documents.h"
#include "pilvo/orders/revenue/revenue_slips.h"
#include "platform/db/query.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::reversal {

using orders::TNoeudArbre;
using orders::TResultatExtraction;
using orders::TResultatGeneration;
using orders::TValeurSelection;

// The grid's selection kinds and sorts, numbered as the window's entries.
enum TTypeSelectionReversement : int {
    srTout = 0,
    srService = 1,
    srDomaine = 2,
    srActivite = 3,
    srMontant = 8,
    srCompte = 9,
    srDate = 10,
    srFournisseur = 13,
    srAvancee = 14,
    srAvoir = 15,
};
enum TTriReversement : int { trAucun = 0, trFournisseur = 2, trMontant = 5, trCompte = 6, trOrdre = 7, trServiceCompte = 8 };

struct TSelectionReversements {
    int type = srTout;
    QString valeur;  // the chosen identifier, the amount as typed, or the credit-note text
    int tri = trAucun;
    QDate debut, fin;
    std::int64_t bordereauId = 0;  // the market list printed with a slip: that slip's rows only
    // The advanced selection's conditions over the criteria of CriteresSelection.
    ConditionList conditions;
    CritereList criteres;
    OperateurList operateurs;
};

class TdmBordereauxReversement : public mandating::TRequetesReversement {
  public:
    TdmBordereauxReversement(TdmMain& dm, const SessionContext& session);

    // Root "Bordereaux de Reversement", child 0 the pending node, then the slips with orders, newest
    // first. Failures are logged and the tree keeps what was built.
    TNoeudArbre ConstruireArbreBordereaux();
    int NumeroBordereauSuivant();
    int NumeroOrdreSuivant();
    // The new slip's id, or -1 when no reversal was waiting (the caller rolls back).
    std::int64_t GenererBordereau();
    int GenererOrdresReversement(std::int64_t bordereauId);
    // Transaction, generation, `imprimer` (true when printed), commit only when printed.
    TResultatGeneration EditionBordereau(const std::function<bool(std::int64_t)>& imprimer);

    db::Query tqDetail;
    void VoirListeBordereaux();
    void VoirListeOrdres(std::int64_t bordereauId);
    void VoirListeReversementsEnAttente();

    // The grid of issued orders; TotalGrille the amounts of the orders that are not rejected.
    db::Query tqGrilleVisu;
    Currency TotalGrille;
    void DefinirRequeteGrilleVisu(const TSelectionReversements& s);
    std::vector<TValeurSelection> RemplirValeursSelection(int type);
    orders::TBornesDates LireBornesDates(int type);
    // The advanced selection's criteria; the market heading and purchase procedure only for an
    // establishment that follows the procurement forecast. Each value list is the establishment's.
    CritereList CriteresSelection(bool epcp) const;
    // The advanced conditions as SQL over the list's aliases (values as :SELAV.. parameters).
    static QString ConditionSelectionAvancee(const TSelectionReversements& s);

    // ---- the reversal-order dialog's reads
    std::optional<mandating::TDetailReversement> Reversedetail(std::int64_t reversementId) override;
    std::vector<mandating::TLigneMarcheReversement> LireInfosMarche(std::int64_t reversementId) override;

    // The slip's document rows (the caller opens tqEditionOrdre).
    db::Query tqEditionOrdre;
    void PreparerEditionBordereau(std::int64_t bordereauId);

    // The printed lists and extractions: `marche` one row per market line whose share is not 0.
    db::Query tqEditionListe;
    void DefinirRequeteEditionListe(bool marche, const TSelectionReversements& s);
    // "REVERSEMENTS" as XML, or as a dBase table (CreerTable... first), of the list query's rows, each
    // file written whole or not at all.
    TResultatExtraction ExtractionGeneExecute(const QString& fichier);
    TResultatExtraction ExtractionMarcheExecute(const QString& fichier);
    void CreerTableGeneDbf(const QString& fichier);
    void CreerTableMarcheDbf(const QString& fichier);
    TResultatExtraction ExtractionGeneDbfExecute();
    TResultatExtraction ExtractionMarcheDbfExecute();

    // The establishment follows the procurement forecast (the market information is offered).
    bool SuiviEPCP();

    TdmMain& Main() { return dm_; }
    const SessionContext& Session() const { return session_; }

  private:
    db::Connection& connexion();
    QString conditions(const TSelectionReversements& s, db::NamedValues& v) const;
    // The market joins a condition on the heading or the procedure needs outside the market list.
    static QString jointuresAvancees(const TSelectionReversements& s);
    TResultatExtraction extraireXml(const QString& fichier, bool marche);
    TResultatExtraction extraireDbf(bool marche);

    TdmMain& dm_;
    SessionContext session_;
    QString cheminDbf_;
};

// The slip's documents (the executory orders, then the slip with lines A to E and its sentence) over
// the module's document rows, prepared and opened here.
orders::TDocumentOrdres MettreEnPageBordereauReversement(TdmBordereauxReversement& dm, std::int64_t bordereauId,
                                                         const orders::TParametresMandatement& p);
// The general list's lines from the list query's rows (DefinirRequeteEditionListe without `marche`),
// with the sort that groups them.
orders::TListeOrdres ConstruireListeReversements(const report::DataSource& rows, int tri);
// The market list of the module's list query (DefinirRequeteEditionListe with `marche`), opened here.
// `tri` the window's sort, which groups the lines.
std::unique_ptr<report::Report> CreerListeMarche(TdmBordereauxReversement& dm, const QString& ligneCritere,
                                                 bool avecBordereau, const orders::TParametresMandatement& p,
                                                 int tri = trAucun);

const QString& TexteAucunReversement();
const QString& TexteConcurrenceReversements();
const QString& TexteErreurReversements();

}  // namespace qor::pilvo::reversal
