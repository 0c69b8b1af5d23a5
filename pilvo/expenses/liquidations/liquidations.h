#pragma once
// The liquidations awaiting their mandate: the list query and its selections, the detailed list the
// printed lists and the extractions read, the detail of one liquidation, the payees of a supplier, the
// commitments open for liquidation with their lines and available amounts, the procurement splits,
// the write statements of the liquidation object with their error mapping, and the four extractions
// (general and procurement, XML and dBase).
//
// Every read keeps the establishment's liquidations without mandate, never of origin "X", and leaves
// out a whole liquidation as soon as one of its budget lines lies outside the user's service, domain or
// activity restriction. The printed list and the extractions keep exactly the liquidations the list
// shows: their query filters on the list's own selection of liquidations. A condition on the amount is
// a condition on each liquidation's total in both.
//
// The module never opens, commits or rolls back a transaction on its own, except in the save loops
// (Enregistrer, SupprimerAvecReprises) that the windows call.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/advanced_selection.h"
#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "pilvo/shell/restrictions.h"
#include "pilvo/shell/save_loop.h"
#include "platform/db/paged_query.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor::dbf {
class DbfTable;
}

namespace qor::pilvo::market {
class TAffectationMarche;
class TdmAffectationMarche;
}  // namespace qor::pilvo::market

namespace qor::pilvo::liquidations {

class TObjLiquidation;

// The list's simple selections (the selection combo's items).
enum SelectionLiquidations : int {
    slTout = 0,
    slService = 1,
    slDomaine = 2,
    slActivite = 3,
    slCompte = 4,
    slFournisseur = 5,
    slEngagement = 6,
    slNoFacture = 7,
    slIncompletes = 8,
    slAvancee = 9,
};

// The origin filter (the origin combo's items): all, "I", "M" or "D", "R", "P".
enum OrigineLiquidations : int { olToutes = 0, olInterne = 1, olDAOComptable = 2, olRegisseur = 3, olExtourne = 4 };

// The list's sorts: number; service then account; account; supplier; amount; commitment; origin.
enum TriLiquidations : int {
    tlNumero = 0,
    tlServiceCompte = 1,
    tlCompte = 2,
    tlFournisseur = 3,
    tlMontant = 4,
    tlEngagement = 5,
    tlOrigine = 6,
};

// The advanced selection's criteria, by position.
enum CritereLiquidations : int {
    clNumero = 0,
    clService = 1,
    clDomaine = 2,
    clActivite = 3,
    clCompte = 4,
    clDateSaisie = 5,
    clFournisseur = 6,
    clMontant = 7,
    clEngagement = 8,
    clOrigine = 9,
    clRubrique = 10,   // only when the establishment follows public procurement
    clProcedure = 11,  // idem
    // then "N° de facture", last
};

// ComparerLiquidationCourante's answers.
enum ComparaisonLiquidation : int { clIdentique = 0, clModifiee = 1, clSupprimee = 2, clMandatee = 3 };

// One value offered by a selection combo: its id (as text) and the text shown.
struct ValeurSelection {
    QString id;
    QString texte;
};

// What an extraction ends with, for the window to show: an information on success, a warning otherwise.
struct ResultatExtraction {
    bool reussie = false;
    QString message;
};

class TdmLiquidations : public TCDataModule {
  public:
    TdmLiquidations(TdmMain& dm, const SessionContext& session);
    ~TdmLiquidations() override;

    TdmMain& Main() { return main_; }
    db::Connection& Connexion() { return main_.MyConnection(); }
    const SessionContext& Session() const { return session_; }
    const QString& Etablissement() const { return session_.etablissementId; }
    // The user's restrictions (read from his access row at creation when the session names a user;
    // none: nobody is restricted).
    const TRestrictions& Restrictions() const { return restrictions_; }
    void SetRestrictions(const TRestrictions& r);
    // The establishment follows public procurement (ETABLISSEMENTS.EPCP "O"), read at creation.
    bool EtablissementEPCP() const { return epcp_; }
    void SetEtablissementEPCP(bool epcp) { epcp_ = epcp; }
    // The shared procurement-nomenclature module this one holds a use of.
    market::TdmAffectationMarche& AffectationMarche() { return *affectationMarche_; }

    // ---- queries ----
    db::PagedQuery qrGrilleVisu;      // the list: one row per liquidation
    db::Query& qrListeLiquidations;   // the detailed list: per budget line, or per split line
    db::Query& qrLiquidation;         // the detail of one liquidation
    db::Query& qrTiersduFournisseur;  // the payees of a supplier
    db::Query& qrEngagements;         // the commitments open for liquidation
    db::Query& qrEngLiquid;           // one commitment's total available amount while not closed
    db::Query& qrImputationsEngagement;  // the budget lines of a commitment
    db::Query& qrInfosMarche;         // the split of the current liquidation
    db::Query& qrInfosMarcheEng;      // the split of a commitment
    db::Query& qrAdage;               // lent to the advanced-selection dialog for its value lists

    // ---- the list ----
    // The advanced selection's criteria in their order (the two market criteria only when the
    // establishment follows public procurement), their value lists cut to the waiting liquidations the
    // user may see. Their expressions name the list query's tables; "Montant" is each liquidation's total.
    CritereList DefinirCriteres() const;
    // True when a condition names a market criterion (the list then joins the split).
    static bool AvecCritereMarche(const ConditionList& conditions, const CritereList& criteres);
    // The values of a selection combo (kinds 1 to 7; others: none). A failure is logged and gives what
    // was read.
    std::vector<ValeurSelection> RemplirValeursSelection(int kind);
    // Builds and binds the list query without opening it. `value` is the selected id (kinds 1 to 6) or
    // the typed text (kind 7). A market criterion among the conditions joins the split.
    void DefinirRequeteGrilleVisu(int kind, const QString& value, bool splitFlag, const ConditionList& conditions,
                                  const CritereList& criteria, const OperateurList& operators, int originKind,
                                  int order);
    // Builds and binds the detailed list (general, or per split line with `splitFlag`) over the
    // liquidations of the last list built; the caller opens it.
    void DefinirRequeteListe(int kind, const QString& value, bool splitFlag, int originKind, int order);
    // The list's current liquidation; -1 when the list is closed.
    std::int64_t GetCurrentLiquidation();
    // Moves the open list to that liquidation (reading the rows up to it); nothing when absent or closed.
    void SetCurrentLiquidation(std::int64_t id);
    // After the caller reopened qrLiquidation for the current row (RelireLiquidation): clSupprimee,
    // clMandatee, clModifiee when the list row differs from it (amount not compared for kind 8).
    int ComparerLiquidationCourante(int selectionKind);
    void PositionnerApresSuppression();
    // The total of the amount column over the whole list.
    Currency TotalListe();

    // ---- one liquidation ----
    void RelireLiquidation();
    void OuvrirLiquidation(std::int64_t id);
    void OuvrirInfosMarche();
    void OuvrirInfosMarche(std::int64_t liquidationId);
    void OuvrirInfosMarcheEng(std::int64_t engagementId);
    void OuvrirTiers(std::int64_t fournisseurId);
    // The commitments open for liquidation, with a positive available total, in number order.
    void OuvrirEngagements();
    void OuvrirImputationsEngagement(std::int64_t engagementId);
    // What is still available on a service, domain and activity over all their budget lines.
    Currency DisponibleImputation(int serviceId, int domaineId, int activiteId);

    // Display texts of the list's "Incomplète" and "Démat" columns.
    static QString IncompleteGetText(db::Dataset& liste);
    static QString DematerialiseGetText(db::Dataset& liste);

    // ---- writes (inside the caller's transaction) ----
    // Runs a write; a duplicate key is logged and raised as `surDoublon`, a lock-wait timeout as
    // EDBRetenter "Mise à jour de la base impossible", any other server error logged and raised again.
    std::int64_t ExecuteQuery(const QString& sql, const db::NamedValues& values, const QString& logText,
                              const std::function<void(const QString&)>& surDoublon);
    void SupprimerLiquidationCourante();
    void SupprimerLiquidation(std::int64_t id);
    void InsererLiquidationSurMarche(const market::TAffectationMarche& affectation, std::int64_t affectationId,
                                     const QString& origine);
    // Of the current list row's liquidation.
    void SupprimerLiquidationSurMarche();
    void SupprimerLiquidationSurMarche(std::int64_t liquidationId);
    void SolderEngagementSurMarche(std::int64_t engagementId);
    std::int64_t GetLiquidationAffectationId(std::int64_t liquidationId);

    // ---- save loops for the windows (at most `nbTentatives` attempts) ----
    // Creates (`creation`) or modifies the liquidation; `controle` runs at every attempt before the
    // writes and may refuse (false: nothing stored, no message added). The created id goes to
    // `creeId`.
    ResultatSauvegarde Enregistrer(TObjLiquidation& liquidation, bool creation, std::int64_t& creeId,
                                   const std::function<bool()>& controle = {}, int nbTentatives = 3);
    // Deletes the liquidation; the message prefix is "Suppression impossible\r".
    ResultatSauvegarde SupprimerAvecReprises(std::int64_t id, int nbTentatives = 3);

    // ---- extractions of qrListeLiquidations (opened by the caller with the matching split flag) ----
    void CreerStructureDbfGene(const QString& fileName);
    void ExtractionGeneDbfExecute();
    void ExtractionGeneExecute(const QString& fileName);
    void CreerStructureDbfMarche(const QString& fileName);
    void ExtractionMarcheDbfExecute();
    void ExtractionMarcheExecute(const QString& fileName);
    // The four above with their messages: `xml` chooses the format, `marche` the procurement kind.
    ResultatExtraction Extraire(const QString& fileName, bool xml, bool marche);

    // Text helpers of the extractions.
    static QString FormaterRIB(const QString& rib);
    static QString FormaterIBANExtraction(const QString& iban);

    void Journaliser(char niveau, const QString& texte, const QString& detail) const;

    // The one split table of the connection (temporary), emptied and filled again with the waiting
    // liquidations' split lines; the list queries name it TT.
    void CreerTableTemporaireMarche();

  private:
    int RestrictionService() const;
    int RestrictionDomaine() const;
    int RestrictionActivite() const;
    // " AND NOT EXISTS (a line of the document outside one of the user's lists)"; empty when the user
    // is restricted nowhere.
    QString FragmentRestrictions(const QString& lignes, const QString& colonneLien, const QString& document) const;
    QString FiltreAttente() const;
    db::NamedValues ValeursCommunes() const;
    db::NamedValues Valeurs(const QString& sql) const;
    QString FragmentSelection(int kind, const ConditionList& conditions, const CritereList& criteres,
                              const OperateurList& operateurs) const;
    static QString FiltreOrigine(int originKind);
    QString SelectGrille() const;
    static std::vector<db::OrderKey> OrdreGrille(int order);

    TdmMain& main_;
    SessionContext session_;
    TRestrictions restrictions_;
    bool sansRestriction_ = false;
    bool epcp_ = false;
    market::TdmAffectationMarche* affectationMarche_ = nullptr;

    // Kept by DefinirRequeteGrilleVisu for DefinirRequeteListe.
    int kind_ = 0;
    QString value_;
    bool split_ = false;
    QString fragment_;
    int order_ = 0;
    ConditionList conditions_;
    CritereList criteres_;
    OperateurList operateurs_;
    std::unique_ptr<dbf::DbfTable> tbDest_;
    QString dbfChemin_;
};

}  // namespace qor::pilvo::liquidations
