#pragma once
// Market reaffectations: a liquidation already mandated on a printed slip moves from its split over
// the procurement nomenclature to another one, off it, or onto it. Nothing of the liquidation, its
// mandate or its slip changes: each liquidation keeps a chain of assignments (LIQUIDATIONS_AFFECTATIONS);
// a reaffectation adds the new assignment, marks the one it replaces (DONNE_A_REAFFECTATION_ID) and
// moves the nomenclature's running totals: the REAFFECTE total of every replaced line, the MANDATE
// total of every new one. A reaffectation stays pending (NUMERO 0) until the documents validate it.
//
// Every write is one transaction of its own. Inside it the liquidation's row is locked first, so two
// users working on one liquidation take turns; the lines the caller shows are compared with the base's
// before anything moves, and a reaffectation that another user validated (or is validating) meanwhile
// is refused. A failure rolls everything back, is logged, shown, and answered false so that the entry
// window stays open.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "pilvo/market/market_assignment.h"
#include "pilvo/market/market_split.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::pilvo::reaffectations {

// One line of a combo of the entry window or of the list's selection: its text and the row's id; for
// the liquidation combo also the liquidation's amount as listed.
struct TObjComboIDReaf {
    QString texte;
    std::int64_t id = -1;
    Currency Montant;
};
using TLignesCombo = std::vector<TObjComboIDReaf>;

// The assignment LireInfosMarche found: -1 when the liquidation has none.
struct TInfosMarche {
    std::int64_t affectationId = -1;
    bool surMarche = false;
};

// Filter and order of the printed pending list, their values bound by name.
struct TFiltreEdition {
    QString filtre;
    QString ordre;
    db::NamedValues valeurs;
};

class TdmReaffectMarche : public TCDataModule {
  public:
    TdmReaffectMarche(TdmMain& dm, const SessionContext& session);
    ~TdmReaffectMarche() override;

    TdmMain& Main() { return dm_; }
    const SessionContext& Session() const { return session_; }
    market::TdmAffectationMarche& Affectation() { return *affectation_; }

    // ---- the list of pending reaffectations ----
    db::Query& tqGrilleVisu;
    // selection 0 all, 1 one service reference, 2 one account (COMPTE_ID); `valeur` the id's text
    // ("-1" for none); sort 0 creation order, 1 service, account. Sets the SQL and its values; the
    // caller opens it. Columns: REAFFECTATION_ID, NBORD, NMANDAT, DATE_MANDATEMENT, IMPUTATION,
    // COMPTE, NLIQ, RAISON_SOCIALE, LIQUIDATION_ID, MONTANT.
    void ConstruireRequeteGrille(int selection, const QString& valeur, int tri);
    // The Imputation column: the service code, then " - " and the account number when there is one;
    // empty without a service.
    static QString ImputationTexte(const QString& service, const QString& compte);
    // The services ("CODE - LIBELLE") or accounts ("NUMERO - LIBELLE") of the pending list.
    TLignesCombo RemplirValeursSelection(int selection);
    // LIQUIDATION_ID of the current row; -1 when the list is closed.
    std::int64_t GetIdCourant();
    // The first row of that liquidation, else the first row; nothing on a closed list.
    void Positionner(std::int64_t liquidationId);

    // ---- the entry window's cascade (a liquidation id of -1: creation, the free ones) ----
    TLignesCombo RemplirComboBordereaux(std::int64_t liquidationId);
    TLignesCombo RemplirComboMandats(std::int64_t bordereauId, std::int64_t liquidationId);
    TLignesCombo RemplirComboLiquidations(std::int64_t mandatId, std::int64_t liquidationId);

    // The assignment the liquidation's latest validated (or pending) reaffectation created, else its
    // first one; its lines are appended to `affectation` when it is on the nomenclature.
    TInfosMarche LireInfosMarche(std::int64_t liquidationId, market::TAffectationMarche& affectation, bool valide);

    // The writes. False when refused or failed: rolled back, logged and shown.
    bool AjoutReaffect(std::int64_t liquidationId, std::int64_t origineId, const market::TAffectationMarche& origine,
                       const market::TAffectationMarche& nouvelle, bool origineSurMarche, bool nouvelleSurMarche);
    bool ModifReaffect(std::int64_t enAttenteId, const market::TAffectationMarche& nouvelle,
                       const market::TAffectationMarche& enregistree, bool nouvelleSurMarche);
    bool SuppReaffect(std::int64_t origineId, std::int64_t enAttenteId, const market::TAffectationMarche& origine,
                      const market::TAffectationMarche& enAttente, bool origineSurMarche, bool enAttenteSurMarche);

    // The printed pending list's filter (the list's selection) and order (its sort).
    TFiltreEdition ConstruireFiltreEdition(int selection, const QString& valeur, int tri) const;
    // The reaffectation exists and is not numbered.
    bool EstEnAttente(std::int64_t reaffectationId);
    // 'N' when every (heading, forecast flag) total is the same on both sides, 'O' otherwise.
    QString CalculerMajRubrique(std::int64_t reaffectationId);
    // The id of the reaffectation created last by AjoutReaffect (-1 before).
    std::int64_t DerniereReaffectation() const { return derniere_; }

  private:
    TdmMain& dm_;
    SessionContext session_;
    market::TInstanceAffectationMarche affectation_;
    std::int64_t derniere_ = -1;

    db::Connection& connexion() { return dm_.MyConnection(); }
    void verrouillerLiquidation(std::int64_t liquidationId);
    std::int64_t liquidationDe(std::int64_t affectationId);
    std::int64_t reaffectationRecue(std::int64_t affectationId);
    void exigerEnAttente(std::int64_t reaffectationId);
    void exigerLignes(std::int64_t affectationId, const market::TAffectationMarche& attendues, bool surMarche);
    void insererLignes(std::int64_t affectationId, const market::TAffectationMarche& lignes);
    bool echec(const std::exception& e, const QString& message, const QString& log, const QString& tag);
};

// A reaffectation that is no longer what the user saw: validated, another's change, lines moved.
class EReaffectationModifiee : public std::runtime_error {
  public:
    explicit EReaffectationModifiee(const QString& raison) : std::runtime_error(raison.toStdString()) {}
};

// The line's running-total column for its forecast flag.
QString ColonneMandate(const market::TLigneAffectationMarche& ligne);
QString ColonneReaffecte(const market::TLigneAffectationMarche& ligne);

}  // namespace qor::pilvo::reaffectations
