#pragma once
// The in-memory records of the settlement of the previous year's reversal items: liquidations and
// revenue entries whose lines are charged to reversal mandates or reversal revenue orders. Built on
// the suite's updatable items: tracking setters mark a stored record modified when a value changes.
#include <QDate>
#include <QString>
#include <memory>

#include "framework/items.h"
#include "platform/text/currency.h"

namespace qor::db {
class Dataset;
}

namespace qor::pilvo {

// One document line charged to a reversal item. Plain setters.
class TLigneImputation : public TItemUpdatable {
  public:
    Currency montantReimpute, montant, montantInitial;
    int serviceId = 0, domaineId = 0, activiteId = 0, compteId = 0;
    QString serviceCode, domaineCode, activiteCode, compteCode;
    int extourneId = 0, imputationId = 0, liquidationId = 0, reimputationId = 0, recetteSaisieId = 0;
    bool depassement = false;  // accepted beyond the available credit
};

// A reversal item received from the general-accounting program. Plain setters.
class TExtourne : public TItemUpdatable {
  public:
    Currency montantRealise, montant;
    int numero = 0, transfertEcritureId = 0, receptionId = 0, noBordereau = 0, imputationId = 0, compteId = 0;
    QString compteImputation, reference;
};

class TMandatExtourne : public TExtourne {
  public:
    int fournisseurId = 0;
    QChar compteCap = QLatin1Char(' ');
    int noMandat = 0;
    QString noLiquidation;
};

// Its debtor, account-kind flag and order number have tracking setters.
class TRecetteExtourne : public TExtourne {
  public:
    const QString& Debiteur() const { return debiteur_; }
    void SetDebiteur(const QString& v) { SetTracked(debiteur_, v); }
    QChar ComptePar() const { return comptePar_; }
    void SetComptePar(QChar v) { SetTracked(comptePar_, v); }
    int NoOrdre() const { return noOrdre_; }
    void SetNoOrdre(int v) { SetTracked(noOrdre_, v); }

  private:
    QString debiteur_;
    QChar comptePar_ = QLatin1Char(' ');
    int noOrdre_ = 0;
};

// The link of one line to one reversal item; it owns both.
class TExtourneLiquidee : public TItemUpdatable {
  public:
    TExtourne* Extourne() const { return extourne_.get(); }
    TLigneImputation* Ligne() const { return ligne_.get(); }
    void SetExtourne(std::unique_ptr<TExtourne> e);
    void SetLigneImputation(std::unique_ptr<TLigneImputation> l);

  private:
    std::unique_ptr<TExtourne> extourne_;
    std::unique_ptr<TLigneImputation> ligne_;
};

class TExtournesLiquidees : public TItemUpdatableList {
  public:
    TExtournesLiquidees() : TItemUpdatableList(TItemClass::Of<TExtourneLiquidee>()) {}
    TExtourneLiquidee& Lien(int i) const { return Item<TExtourneLiquidee>(i); }
    // The reversal mandates of a liquidation, from the reversal-liquidation query (COLUMN1...).
    void ChargerMandats(db::Dataset& q);
    // The reversal revenue orders of a revenue entry, from its named columns.
    void ChargerRecettes(db::Dataset& q);
    // Sum of the lines' amounts; with the flag, the lines accepted beyond the credit are left out.
    Currency GetTotal(bool sansDepassement) const;
};

// What a list row of the reversal screens says of a record, compared by VerifierConcurrence.
struct LigneListe {
    QString reference;
    int nbPieces = 0;
    Currency montant;
};

class TLiquidation : public TItemUpdatable {
  public:
    int fournisseurId = 0, nbPieces = 0, nbPiecesModifie = 0, numero = 0, rejetId = 0, tiersId = -1, mandatId = -1,
        engagementId = 0, compteId = 0;
    QString commentaire, domiciliationMandat, raisonTiersMandat, ribMandat, raisonFournisseurMandat, partielle,
        origine, etablissementId, numMandat, servCode, compte, noBordereau, noMandat, noFacture;
    QDate dateSaisie;
    Currency totalFournisseur;
    bool marche = false;
    QChar demat = QLatin1Char('N');

    const QString& Reference() const { return reference_; }
    void SetReference(const QString& v) { SetTracked(reference_, v); }
    Currency Montant() const { return montant_; }
    void SetMontant(Currency v) { SetTracked(montant_, v); }
    TExtournesLiquidees& Extournes() { return extournes_; }
    const TExtournesLiquidees& Extournes() const { return extournes_; }

    // From the first row; an empty dataset only sets the key to "-1".
    void Charger(db::Dataset& q);
    // 2 gone, 3 mandated, 1 changed by someone else (reference, documents or amount differ), 0 as shown.
    int VerifierConcurrence(const LigneListe& ligne) const;

  private:
    QString reference_;
    Currency montant_;
    TExtournesLiquidees extournes_;
};

class TRecetteSaisie : public TItemUpdatable {
  public:
    int numero = 0, ordreRecettesId = -1, nbPieces = 0;
    QString debiteur, origine, etablissementId, reference;
    QDate dateSaisie;
    Currency montant;
    TExtournesLiquidees& Extournes() { return extournes_; }
    const TExtournesLiquidees& Extournes() const { return extournes_; }

    void SetMontant(Currency v) { SetTracked(montant, v); }
    void SetReference(const QString& v) { SetTracked(reference, v); }
    void SetDebiteur(const QString& v) { SetTracked(debiteur, v); }
    void SetNbPieces(int v) { SetTracked(nbPieces, v); }
    void SetDateSaisie(const QDate& v) { SetTracked(dateSaisie, v); }
    void SetEtablissementId(const QString& v) { SetTracked(etablissementId, v); }

    void Charger(db::Dataset& q);
    // 2 gone, 3 on a revenue order, 1 changed by someone else, 0 as shown.
    int VerifierConcurrence(const LigneListe& ligne) const;

  private:
    TExtournesLiquidees extournes_;
};

}  // namespace qor::pilvo
