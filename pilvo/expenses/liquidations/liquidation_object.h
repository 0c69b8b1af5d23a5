#pragma once
// The liquidation being saved: every writer of liquidations (the detail dialog, the validation of
// expenses paid before authorisation, the reception of outside liquidations) fills it with Renseigner
// and saves it with Inserer or Modifier, inside a transaction the caller opened and in the caller's
// save-retry loop. A failure of its own is reported only as EDBRetenter (roll back and try again) or
// EDBRemonter (stop and tell the user); the object never commits nor rolls back.
//
// Creation writes, in this order: the commitment read again (closed or emptied by another user meanwhile
// stops the save), the new ids (the liquidation's, its lines' and its split's, one block), the number (the establishment's highest + 1; two users taking the same
// number meet the unique key and the second retries), the liquidation row, its budget lines, its
// assignment row and split, then what it consumes of the commitment's lines and split. Modification
// rewrites the header and, unless the liquidation came from an expense paid before authorisation
// (origin "D"), its lines and split; the commitment is never touched again.
#include <QString>
#include <cstdint>
#include <vector>

#include "framework/record_fingerprint.h"
#include "platform/text/currency.h"

namespace qor::pilvo::market {
class TAffectationMarche;
}  // namespace qor::pilvo::market

namespace qor::pilvo::budget {
class TImputationList;
}  // namespace qor::pilvo::budget

namespace qor::pilvo::liquidations {

class TdmLiquidations;

// Codes of LIQUIDATIONS.PARTIELLE.
inline const QString kLiquidationTotale = QStringLiteral("T");
inline const QString kLiquidationPartielle = QStringLiteral("P");
// Codes of LIQUIDATIONS.ORIGINE.
inline const QString kOrigineInterne = QStringLiteral("I");
inline const QString kOrigineMenuesDepenses = QStringLiteral("M");
inline const QString kOrigineDAOComptable = QStringLiteral("D");
inline const QString kOrigineRegisseur = QStringLiteral("R");

// What a liquidation's origin allows: one made from petty expenses ("M") or a cash office's expense
// ("R") is neither modified nor deleted; one made from an other expense paid before authorisation
// ("D") is modified, never deleted.
bool OrigineModifiable(const QString& origine);
bool OrigineSupprimable(const QString& origine);
const QString& TexteOrigineNonModifiable();
const QString& TexteOrigineNonSupprimable();

class TObjLiquidation {
  public:
    explicit TObjLiquidation(TdmLiquidations& dm);

    // Copies the arguments, checks nothing, writes nothing. The split and the lines are not owned (the
    // caller keeps them alive while the object is used); the split may be null when `marche` is "N".
    void Renseigner(std::int64_t liquidationId, int numero, const QString& origine, std::int64_t engagementId,
                    const QString& partielle, std::int64_t fournisseurId, std::int64_t tiersId, Currency montant,
                    int nbPieces, const QString& reference, const QString& commentaire, const QString& eEmission,
                    const QString& eReglement, const QString& eSaisie, Currency montantSaisie,
                    const QString& eReference, Currency montantReference, const QString& marche,
                    market::TAffectationMarche* affectation, budget::TImputationList* imputations, const QString& noFacture,
                    const QString& dematerialise);

    // Creates the liquidation; its new LIQUIDATION_ID (also kept in the object).
    std::int64_t Inserer();
    // Rewrites the liquidation whose id the object holds (loaded by Charger, or given to Renseigner
    // with the origin code set by SetCodeOrigine). After RetenirChargement, refuses with
    // EEnregistrementModifie (nothing written) when another user changed the liquidation, its lines,
    // its assignment or its split since.
    void Modifier();
    // What the dialog is about to load of that liquidation, so that its save compares with it; taken
    // before the dialog's own reads so that a change in between is refused, not missed.
    void RetenirChargement(std::int64_t liquidationId);
    // After the commit of Modifier: the next save compares with what this one left.
    void AdopterEnregistrement() { empreinte_.Adopter(apres_); }
    // Loads the object from the data module's current list row and its detail query, then its lines
    // into the list given by SetImputations.
    void Charger();
    // Appends one line per LIQUIDATIONS_IMPUTATIONS row of the liquidation, with its available credit.
    // Never raises: a failure is logged and the lines read so far stay.
    void ChargerImputations();

    // Steps of Inserer and Modifier.
    void RelireEngagement();
    // The living lines in one statement, on `ids` (drawn here when fewer than the lines).
    void InsererImputations(std::vector<std::int64_t> ids = {});
    void SupprimerImputations();

    // ---- the fields ----
    std::int64_t LiquidationId() const { return liquidationId_; }
    int Numero() const { return numero_; }
    const QString& Origine() const { return origine_; }          // the code given, or the label after Charger
    const QString& CodeOrigine() const { return codeOrigine_; }  // set by Charger
    std::int64_t EngagementId() const { return engagementId_; }
    const QString& Partielle() const { return partielle_; }
    std::int64_t FournisseurId() const { return fournisseurId_; }
    std::int64_t TiersId() const { return tiersId_; }
    Currency Montant() const { return montant_; }
    int NbPieces() const { return nbPieces_; }
    const QString& Reference() const { return reference_; }
    const QString& Commentaire() const { return commentaire_; }
    const QString& Marche() const { return marche_; }
    const QString& NoFacture() const { return noFacture_; }
    const QString& Dematerialise() const { return dematerialise_; }
    market::TAffectationMarche* Affectation() const { return affectation_; }
    budget::TImputationList* Imputations() const { return imputations_; }
    // The commitment's total available amount read by RelireEngagement.
    Currency DisponibleEngagement() const { return disponibleEngagement_; }

    void SetLiquidationId(std::int64_t id) { liquidationId_ = id; }
    void SetCodeOrigine(const QString& code) { codeOrigine_ = code; }
    void SetAffectation(market::TAffectationMarche* affectation) { affectation_ = affectation; }
    void SetImputations(budget::TImputationList* imputations) { imputations_ = imputations; }

  private:
    int lignesVivantes() const;
    void consommerEngagement();
    void consommerEngagementSurMarche();

    TdmLiquidations& dm_;
    std::int64_t liquidationId_ = -1;
    int numero_ = -1;
    QString origine_;
    QString codeOrigine_;
    std::int64_t engagementId_ = -1;
    QString partielle_;
    std::int64_t fournisseurId_ = -1;
    std::int64_t tiersId_ = -1;
    Currency montant_;
    int nbPieces_ = 0;
    QString reference_;
    QString commentaire_;
    QString eEmission_, eReglement_, eSaisie_, eReference_;
    Currency montantSaisie_, montantReference_;
    QString marche_ = QStringLiteral("N");
    QString noFacture_;
    QString dematerialise_ = QStringLiteral("N");
    market::TAffectationMarche* affectation_ = nullptr;
    budget::TImputationList* imputations_ = nullptr;
    Currency disponibleEngagement_;
    EmpreinteEnregistrement empreinte_;
    QByteArray apres_;
};

}  // namespace qor::pilvo::liquidations
