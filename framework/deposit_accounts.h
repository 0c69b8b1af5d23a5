#pragma once
// Deposit accounts (COMPTES_DEPOTS): the bank, postal or treasury accounts on which establishments
// and cash offices hold funds, as business objects that track their changes.
#include <QChar>
#include <QString>

#include "framework/bank_identifiers.h"
#include "framework/items.h"
#include "platform/db/dataset.h"
#include "platform/text/currency.h"

namespace qor {

class TCompteDepot : public TItemUpdatable {
  public:
    const QString& RIB() const { return rib_; }
    // RIB and IBAN are kept in their one stored form (NormaliserIdentifiantBancaire), however typed.
    void SetRIB(const QString& v) { SetTracked(rib_, NormaliserIdentifiantBancaire(v)); }
    const QString& LIBELLE() const { return libelle_; }
    void SetLIBELLE(const QString& v) { SetTracked(libelle_, v); }
    QChar CCP_TRESOR() const { return ccpTresor_; }
    void SetCCP_TRESOR(QChar v) { SetTracked(ccpTresor_, v); }
    Currency MONTANT_MAX() const { return montantMax_; }
    void SetMONTANT_MAX(Currency v) { SetTracked(montantMax_, v); }
    const QString& TENEUR() const { return teneur_; }
    void SetTENEUR(const QString& v) { SetTracked(teneur_, v); }
    // Stored by the loaders, no setter of its own.
    const QString& EMETTEUR() const { return emetteur_; }
    QChar ACCORD_TPG() const { return accordTpg_; }
    void SetACCORD_TPG(QChar v) { SetTracked(accordTpg_, v); }
    // A new bank identifier was typed for an account not yet in the table.
    bool ACreer() const { return aCreer_; }
    void SetACreer(bool v) { SetTracked(aCreer_, v); }
    // The means-of-payment window has verified the account (plain: no state change).
    bool Verifie() const { return verifie_; }
    void SetVerifie(bool v) { verifie_ = v; }
    const QString& IBAN() const { return iban_; }
    void SetIBAN(const QString& v) { SetTracked(iban_, NormaliserIdentifiantBancaire(v)); }
    const QString& BIC() const { return bic_; }
    void SetBIC(const QString& v) { SetTracked(bic_, v); }
    int TENEUR_ID() const { return teneurId_; }
    void SetTENEUR_ID(int v) { SetTracked(teneurId_, v); }

    // Reads the dataset's current row: the key as read, then RIB (empty when null), LIBELLE, TENEUR,
    // ACCORD_TPG, MONTANT_MAX through the setters, and EMETTEUR.
    void Load(db::Dataset& row);
    // Empties the key, LIBELLE, TENEUR and the small fields; RIB, IBAN, BIC and EMETTEUR stay.
    void Clear();

    friend class TCompteDepots;

  private:
    QString rib_, libelle_, teneur_, emetteur_, iban_, bic_;
    QChar ccpTresor_, accordTpg_;
    Currency montantMax_;
    bool aCreer_ = false;
    bool verifie_ = false;
    int teneurId_ = 0;
};

class TCompteDepots : public TItemUpdatableList {
  public:
    TCompteDepots() : TItemUpdatableList(TItemClass::Of<TCompteDepot>()) {}
    TCompteDepot& Item(int index) const { return TItemList::Item<TCompteDepot>(index); }
    // One unchanged account per row of the caller's query whose LIBELLE is not blank, from its first row.
    void Load(db::Dataset& query);
};

// The agency's postal deposit account (CCP), read at creation.
class TCompteDepotAGENCE : public TItemUpdatable {
  public:
    // Reads the account; a failure is logged and raised again.
    TCompteDepotAGENCE();
    TCompteDepot& GetCompteCCP() { return compte_; }

  private:
    TCompteDepot compte_;
    void GetCptDepots();
};

}  // namespace qor
