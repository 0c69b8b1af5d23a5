#pragma once
// The commitments of the budget program: a commitment (ENGAGEMENTS) names a supplier, carries a number
// unique in the establishment and a reference, and spreads its amount over budget lines
// (ENGAGEMENT_IMPUTE: MONTANT, and MONTANT_DISPONIBLE the part not yet liquidated); under public
// procurement it may also be split over the procurement nomenclature (ENGAGEMENT_SUR_MARCHE). The
// amount of a commitment is always the sum of MONTANT_DISPONIBLE of its lines. The budget lines'
// ENGAGEMENTS_EN_COURS and the supplier's ENGAGE_EN_COURS follow the lines through server triggers
// (db/routines/50_commitments.sql): no code here writes them.
//
// TdmEngagements builds the commitment list and its selection values, re-reads a commitment for the
// detail dialog, loads its lines, writes commitments (creation, modification, deletion, closing) and
// prepares the query of the printed lists and extractions. A user sees a commitment only when none of
// its lines lies outside his service, domain or activity restriction. Every value reaches the
// statements as a bound parameter, the advanced selection's too.
//
// The writes (AjouterEngagement ... SolderEngagement) run inside the caller's transaction and report
// failures by the exceptions below; the save loops (Enregistrer, SupprimerOuSolder) open, commit,
// retry and roll back around them, on every path.
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/advanced_selection.h"
#include "framework/data_module.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/market/market_assignment.h"
#include "pilvo/market/market_split.h"
#include "pilvo/shell/save_loop.h"
#include "platform/db/paged_query.h"
#include "platform/db/query.h"
#include "platform/text/currency.h"

namespace qor::pilvo::commitments {

// Selection kinds of the list, the print and the extraction.
enum SelectionEngagement : int {
    seTout = 0,
    seService = 1,
    seDomaine = 2,
    seActivite = 3,
    seFournisseur = 13,
    seAvancee = 14,
};

// Origins: 0 (no origin chosen yet) adds no condition.
enum OrigineEngagement : int {
    oeAucune = 0,
    oeApprovisionnement = 4,  // only commitments whose supply order exists
    oeIndifferente = 5,
    oeSaisieManuelle = 6,  // only commitments typed by hand
};

// Sorts: 0 leaves the order to the server (the list still pages by commitment id and service).
enum TriEngagement : int {
    teServeur = 0,
    teFournisseur = 2,
    teChronologique = 3,
    teService = 4,
    teMontant = 5,
    teNumero = 9,
};

// Information kind of a printed list or an extraction.
enum InfoEditionEngagement : int { ieGenerale = 0, ieMarche = 2 };

// Positions of the advanced-selection criteria (CriteresEngagements); the last two exist only under
// public procurement.
enum CritereEngagement : int {
    ceNumero = 0,
    ceService = 1,
    ceDomaine = 2,
    ceActivite = 3,
    ceMontant = 4,
    ceFournisseur = 5,
    ceOrigineAppro = 6,
    ceDateSaisie = 7,
    ceRubriqueMarche = 8,
    ceProcedureAchat = 9,
};

// What a list, a print or an extraction shows.
struct TSelectionEngagements {
    int type = seTout;
    int origine = oeAucune;
    // Kinds 1, 2, 3 and 13: the id carried by the chosen combo item ("-1" when none: nothing listed).
    QString valeur;
    // Kind 14: the conditions on CriteresEngagements(); the market-heading and procedure conditions
    // keep the commitments having a split row that meets them all.
    ConditionList conditions;
    int tri = teServeur;
};

// One value of the selection combo: the row's id and its text.
struct TValeurSelectionEngagement {
    QString id;
    QString texte;
};

// The commitment being saved by the detail dialog.
struct TSaisieEngagement {
    QString numero;     // creation only
    QString reference;  // as typed
    std::int64_t fournisseurId = -1;
    bool marche = false;  // the market box is ticked
};

// The outcome of a save, as the dialog tells it.
enum class IssueEngagement {
    Enregistre,     // committed (also a modification that found the commitment fully liquidated: nothing written)
    Refuse,         // a check refused (its own message already shown): nothing written, the dialog stays open
    NumeroUtilise,  // the number is used in the establishment: the message, the dialog stays open
    Liquide,        // modification of a commitment another user fully liquidated: the message, nothing written
    Epuise,         // three concurrent changes, or the write could not be done: the concurrency message
    Absent,         // modification of a commitment another user deleted: the message, nothing written
    Invalide,       // the base refused a value or a key (the message names the field): nothing written, the
                    // dialog stays open
};

struct ResultatEngagement {
    IssueEngagement issue = IssueEngagement::Epuise;
    QString message;  // what the dialog shows (empty when saved or refused)
};

// The outcome of a deletion from the list.
enum class IssueSuppression {
    Supprime,    // deleted and committed
    Solde,       // used by a liquidation: closed instead, committed
    Abandonne,   // the user answered No to closing it: nothing written
    Liquide,     // fully liquidated by another user meanwhile: the message, nothing written
    Epuise,      // three concurrent changes or the write could not be done: nothing written
    Absent,      // deleted by another user meanwhile: the message, nothing written
};

struct ResultatSuppression {
    IssueSuppression issue = IssueSuppression::Epuise;
    QString message;  // what the list shows (empty when there is nothing to tell)
    bool Ecrit() const { return issue == IssueSuppression::Supprime || issue == IssueSuppression::Solde; }
};

class TdmEngagements : public TCDataModule {
    // Built before the dataset references below name it.
    std::unique_ptr<db::PagedQuery> grille_;

  public:
    TdmEngagements(TdmMain& dm, const SessionContext& session);
    ~TdmEngagements() override;

    TdmMain& Main() { return main_; }
    const SessionContext& Session() const { return session_; }

    // The establishment works under public procurement (ETABLISSEMENTS.EPCP "O"); read at creation.
    bool Epcp() const { return epcp_; }
    void SetEpcp(bool epcp) { epcp_ = epcp; }
    // The user's restriction ids (0: none) and SPECIAL flag, read at creation from his access row.
    int RestrictionServiceId() const { return restrictionService_; }
    int RestrictionDomaineId() const { return restrictionDomaine_; }
    int RestrictionActiviteId() const { return restrictionActivite_; }
    bool UtilisateurSpecial() const { return special_; }
    void SetRestrictions(int service, int domaine, int activite, bool special);

    // ---- datasets ----
    db::PagedQuery& tqGrilleVisu;    // the commitment list (pages of 200 rows)
    db::Query& tqInfosEngagement;    // one commitment, re-read for the detail dialog
    db::Query& tqEditionEng;         // printed lists and extractions
    db::Query& tqInfosMarcheEng;     // the split of one commitment
    db::Query& tqAdage;              // lent to the advanced-selection dialog

    // ---- the list ----
    // The advanced-selection criteria of the list, in their order (CritereEngagement); without value
    // lists (the list window gives them).
    CritereList CriteresEngagements() const;
    const OperateurList& Operateurs() const { return operateurs_; }
    // Replaces the list's statement and binds its values; the caller opens it. Columns: ENGAGEMENT_ID,
    // NUM_ENGAGEMENT, SERVICE_ID, CODE, RAISON_SOCIALE, APPROVISIONNEMENT_ID, MONTANT, DATE_SAISIE,
    // NUM_FOURNISSEUR, MONTANTMARCHE; one row per commitment and service. ESelectionInvalide for a
    // condition that does not fit the criteria.
    void DefinirRequeteGrilleVisu(const TSelectionEngagements& selection);
    // The SQL text the list would run (tests and the benchmark read it).
    QString TexteRequeteGrilleVisu(const TSelectionEngagements& selection) const;
    // The values of a selection kind (1, 2, 3 or 13) in the combo's order; none for kind 0 or 14. A
    // failure is logged and gives what was read so far.
    std::vector<TValeurSelectionEngagement> RemplirValeursSelection(int type);
    // The current row's ENGAGEMENT_ID (-1 when the list is closed or empty) and number ("ERREUR").
    std::int64_t GetIdCourant() const;
    QString GetNumeroCourant() const;
    // Makes the row of that commitment current (read up to it when needed); the first row when absent.
    void Positionner(std::int64_t engagementId);
    // The next row, or the previous one when the current row is the last (after a deletion).
    void PositionnerSuivant();

    // ---- one commitment ----
    // Re-reads the current list row's commitment into tqInfosEngagement: -1 no open list or empty list,
    // 2 it no longer exists (or its supply order is gone), 3 fully liquidated, 1 its number, service or
    // supplier changed, 0 unchanged. What the dialog then shows of it (its row, lines and split) is
    // remembered first, so that its save refuses to overwrite another user's change.
    int InfosEngagementCourantInchangees();
    // Opens tqInfosMarcheEng on the commitment's split rows (NOMENCLATURE_MARCHE_ID, EPCP, MONTANT,
    // RUBRIQUE_MARCHE_ID, PROCEDURE_ACHAT_ID).
    void LireInfosMarcheEng(std::int64_t engagementId);
    // Appends one line per budget line of the commitment (-1: the current list row's), ordered by
    // service, domain and activity codes, with its available credit. A failure is logged and ends the
    // reading.
    void RemplirListeImputations(budget::TImputationList& lignes, std::int64_t engagementId);
    // Available credit of a service, domain and activity over all their accounts.
    Currency GetDisponible(int serviceId, int domaineId, int activiteId);

    // ---- writes, inside the caller's transaction ----
    // Creates the commitment; its id.
    std::int64_t AjouterEngagement(const QString& numero, const QString& reference, const market::TAffectationMarche* split,
                                   const budget::TImputationList& lignes, std::int64_t fournisseurId,
                                   const QString& marche);
    // Modifies the commitment `engagementId` (the current list row's with -1).
    void ModifierEngagement(std::int64_t fournisseurId, const QString& reference, const market::TAffectationMarche* split,
                            const budget::TImputationList& precedentes, const budget::TImputationList& courantes,
                            const QString& marche, std::int64_t engagementId = -1);
    bool EstTotalementLiquide(std::int64_t engagementId);
    bool EstUtiliseEnLiquidation(std::int64_t engagementId);
    void SupprimerEngagement(std::int64_t engagementId);
    void SolderEngagement(std::int64_t engagementId);
    bool ALiquidationsNonMandatees(std::int64_t engagementId);
    bool ALiquidationsMandatees(std::int64_t engagementId);

    // ---- the save loops ----
    // Saves a creation (engagementId -1) or the modification of `engagementId`: the credit check of
    // the lines first (a refusal writes nothing), then at most the retry count of attempts, each
    // checking the split's forecast thresholds, writing and committing; every path ends with no
    // transaction open.
    ResultatEngagement Enregistrer(const TSaisieEngagement& saisie, market::TAffectationMarche* split,
                                   budget::TImputationList& courantes, budget::TImputationList& precedentes,
                                   std::int64_t engagementId = -1);
    // Deletes the commitment, or closes it when a liquidation uses it and `solderQuand` answers true
    // (asked once, only then); at most the retry count of attempts.
    ResultatSuppression SupprimerOuSolder(std::int64_t engagementId, const std::function<bool()>& solderQuand);

    // ---- printed lists and extractions ----
    // Replaces the statement of tqEditionEng and binds its values; the caller opens it.
    void PreparerEdition(const TSelectionEngagements& selection, int infoEdition);
    QString TexteRequeteEdition(const TSelectionEngagements& selection, int infoEdition) const;

    // Messages the windows show.
    static QString TexteNumeroUtilise(const QString& numero);
    static const QString& TexteLiquideModification();
    static const QString& TexteLiquideSuppression();

  private:
    TdmMain& main_;
    SessionContext session_;
    bool epcp_ = false;
    int restrictionService_ = 0, restrictionDomaine_ = 0, restrictionActivite_ = 0;
    bool special_ = false;
    OperateurList operateurs_;
    db::Query& tqTravail;
    db::Query& tqTravail2;
    db::Query& tqMAJ;
    market::TdmAffectationMarche* marche_ = nullptr;
    // The commitment the dialog loaded, as it loaded it.
    EmpreinteEnregistrement empreinte_;
    std::int64_t empreinteId_ = -1;

    void InsertInENGAGEMENT(std::int64_t id, const QString& numero, const QString& reference,
                            std::int64_t fournisseurId, const QString& marche);
    void InsertInENGAGEMENT_IMPUTE(std::int64_t id, int imputationId, Currency montant);
    void Update_ENGAGEMENT(std::int64_t id, const QString& reference, std::int64_t fournisseurId,
                           const QString& marche);
    void Update_ENGAGEMENT_IMPUTE(std::int64_t id, int imputationId, Currency montant);
    void Delete_ENGAGEMENT_IMPUTE(std::int64_t id, int imputationId);  // -1: every line
    void Delete_ENGAGEMENT(std::int64_t id);
    void InsertInENGAGEMENT_SUR_MARCHE(std::int64_t nomenclatureId, std::int64_t id, const QString& epcp,
                                       Currency montant);
    void AjouterAffectationsMarche(const market::TAffectationMarche& split, std::int64_t id);
    void SupprAffectationsMarche(std::int64_t id);

    QString clauseVisibilite(const QString& alias) const;
    void lierCommun(db::Query& q) const;
    void lierCommun(db::PagedQuery& q) const;
    void logInfo(const QString& text, const QString& tag);
    void logErreur(const QString& text, const QString& tag);
};

}  // namespace qor::pilvo::commitments
