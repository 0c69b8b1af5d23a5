#pragma once
// General-ledger accounts as the cash-office authorisations see them (number, reference number, label,
// function codes, authorisation code), the means of payment of an authorisation and its receipt and
// expense natures, each tied to an account, with the searches the authorisation windows run over them
// before an authorisation is saved or sent to the cash-office program.
//
// Objects built by a list (TItemList::Add) are bare: state new, fields empty, no sub-object; the
// loaders give them what they need. The static Create functions build the complete object. A bare
// account has no function list and answers every function test with false.
#include <QChar>
#include <QString>
#include <memory>

#include "framework/items.h"
#include "platform/db/dataset.h"
#include "platform/text/currency.h"

namespace qor {

// One function slot of an account.
class TFonction : public TItemUpdatable {
  public:
    const QString& FONCTION_ID() const { return fonctionId_; }
    void SetFONCTION_ID(const QString& v) { SetTracked(fonctionId_, v); }

  private:
    QString fonctionId_;
};

// Always 50 slots, empty and new at creation; loaders fill slots 0, 1, 2... in order.
class TFonctions : public TItemUpdatableList {
  public:
    static constexpr int kSlots = 50;
    TFonctions();
    TFonction& Fonction(int index) const { return Item<TFonction>(index); }
    // Some slot, whatever its state, holds exactly this code (an empty code matches an empty slot).
    bool Contains(const QString& code) const;
};

class TCompteCG : public TItemUpdatable {
  public:
    // As a list builds it: no function list.
    TCompteCG() = default;
    // With its 50-slot function list and an empty key.
    static std::unique_ptr<TCompteCG> Create();

    const QString& NUMERO() const { return numero_; }
    void SetNUMERO(const QString& v) { SetAlwaysTracked(numero_, v); }
    const QString& NUMCP() const { return numcp_; }
    void SetNUMCP(const QString& v) { SetAlwaysTracked(numcp_, v); }
    const QString& LIBELLE() const { return libelle_; }
    void SetLIBELLE(const QString& v) { SetAlwaysTracked(libelle_, v); }
    // Stored by the loaders.
    const QString& AUTORISATION_ID() const { return autorisationId_; }
    const QString& ETAT() const { return etat_; }

    // Null for a bare account.
    TFonctions* Fonctions() const { return fonctions_.get(); }
    // Gives the account a new list of 50 empty slots (the previous one is freed).
    TFonctions& CreerFonctions();

    // Reads NUMERO and LIBELLE (trimmed) from the current row without changing the state.
    bool Load(db::Dataset& query);

    bool IsAutorisationMRRAV() const { return autorisationId_ == QLatin1String("MRRAV"); }
    bool IsAutorisationRGDEP() const { return autorisationId_ == QLatin1String("RGDEP"); }
    bool IsAutorisationRRAG() const { return autorisationId_ == QLatin1String("RRAG"); }

    bool HasFonction(const QString& code) const;
    bool HasFonctionBORD() const { return HasFonction(QStringLiteral("BORD")); }
    bool HasFonctionCAISS() const { return HasFonction(QStringLiteral("CAISS")); }
    bool HasFonctionCBD() const { return HasFonction(QStringLiteral("CBD")); }
    bool HasFonctionCBR() const { return HasFonction(QStringLiteral("CBR")); }
    bool HasFonctionCCPEN() const { return HasFonction(QStringLiteral("CCPEN")); }
    bool HasFonctionCHEQB() const { return HasFonction(QStringLiteral("CHEQB")); }
    bool HasFonctionCHVAC() const { return HasFonction(QStringLiteral("CHVAC")); }
    bool HasFonctionDEPCC() const { return HasFonction(QStringLiteral("DEPCC")); }
    bool HasFonctionDEPTR() const { return HasFonction(QStringLiteral("DEPTR")); }
    bool HasFonctionDEPRG() const { return HasFonction(QStringLiteral("DEPRG")); }
    bool HasFonctionRECRG() const { return HasFonction(QStringLiteral("RECRG")); }
    bool HasFonctionRGAVA() const { return HasFonction(QStringLiteral("RGAVA")); }
    bool HasFonctionRGREC() const { return HasFonction(QStringLiteral("RGREC")); }
    // A deposit account: DEPCC or DEPTR.
    bool HasFonctionDepot() const { return HasFonctionDEPCC() || HasFonctionDEPTR(); }

  private:
    friend class TCompteCGs;
    friend class TNaturesLoader;
    QString numero_, numcp_, libelle_, autorisationId_, etat_;
    std::unique_ptr<TFonctions> fonctions_;
};

class TCompteCGs : public TItemUpdatableList {
  public:
    TCompteCGs() : TItemUpdatableList(TItemClass::Of<TCompteCG>()) {}
    TCompteCG& Compte(int index) const { return Item<TCompteCG>(index); }
    // From the first row, one account per row, by column position: 0 key, 1 NUMERO, 2 NUMCP, 3 LIBELLE
    // (through their setters), 4 AUTORISATION_ID, 5 ETAT (trimmed). These accounts have no function list.
    void Load(db::Dataset& query);
    // Query ordered by account number, columns 0 key, 1 number, 2 reference number, 3 label,
    // 4 FONCTION_ID, 5 ETAT: one account per number with its function codes in slots 0, 1, 2...
    void LoadFonctions(db::Dataset& query);
};

// A means of payment of a cash-office authorisation (cash, cheques, cards, deposits...).
class TMoyenReglement : public TItemUpdatable {
  public:
    TMoyenReglement() = default;
    // With its account (and the account's function list), in state unchanged.
    static std::unique_ptr<TMoyenReglement> Create();

    // Null for a bare means.
    TCompteCG* Compte() const { return compte_.get(); }
    TCompteCG& CreerCompte();

    const QString& HABILITATION_VAVUV_ID() const { return habilitationId_; }
    const QString& CODE() const { return code_; }
    void SetCODE(const QString& v) { SetTracked(code_, v); }
    const QString& LIBELLE() const { return libelle_; }
    void SetLIBELLE(const QString& v) { SetTracked(libelle_, v); }
    const QString& UTILISABLE() const { return utilisable_; }
    void SetUTILISABLE(const QString& v) { SetTracked(utilisable_, v); }
    const QString& TRANSFERE() const { return transfere_; }
    void SetTRANSFERE(const QString& v) { SetTracked(transfere_, v); }
    const QString& BORDEREAU() const { return bordereau_; }
    void SetBORDEREAU(const QString& v) { SetTracked(bordereau_, v); }
    const QString& AVANCE_RECETTE() const { return avanceRecette_; }
    void SetAVANCE_RECETTE(const QString& v) { SetTracked(avanceRecette_, v); }
    int NB_CHEQUES_BORDEREAU() const { return nbChequesBordereau_; }
    void SetNB_CHEQUES_BORDEREAU(int v) { SetTracked(nbChequesBordereau_, v); }

    bool HasFonctionCAISS() const { return compte_ && compte_->HasFonctionCAISS(); }
    bool HasFonctionCHVAC() const { return compte_ && compte_->HasFonctionCHVAC(); }
    bool HasFonctionCBD() const { return compte_ && compte_->HasFonctionCBD(); }
    bool HasFonctionCBR() const { return compte_ && compte_->HasFonctionCBR(); }
    bool HasFonctionCCPEN() const { return compte_ && compte_->HasFonctionCCPEN(); }
    bool HasFonctionCHEQB() const { return compte_ && compte_->HasFonctionCHEQB(); }
    bool HasFonctionDEPCC() const { return compte_ && compte_->HasFonctionDEPCC(); }
    bool HasFonctionDEPTR() const { return compte_ && compte_->HasFonctionDEPTR(); }
    bool IsDepot() const { return HasFonctionDEPCC() || HasFonctionDEPTR(); }
    bool IsDepotAvances() const { return IsDepot() && (IsAvance() || IsMixte()); }
    bool IsDepotRecettes() const { return IsDepot() && (IsRecette() || IsMixte()); }
    bool IsAvance() const { return avanceRecette_ == QLatin1String("RA"); }
    bool IsRecette() const { return avanceRecette_ == QLatin1String("RR"); }
    bool IsMixte() const { return avanceRecette_ == QLatin1String("RRA"); }
    // Usable (UTILISABLE "O") and not marked deleted.
    bool IsUtilisable() const { return utilisable_ == QLatin1String("O") && FState != isDeleted; }

  private:
    friend class TMoyenReglements;
    std::unique_ptr<TCompteCG> compte_;
    QString habilitationId_, code_, libelle_, utilisable_, transfere_, bordereau_, avanceRecette_;
    int nbChequesBordereau_ = 0;
};

class TMoyenReglements : public TItemUpdatableList {
  public:
    TMoyenReglements() : TItemUpdatableList(TItemClass::Of<TMoyenReglement>()) {}
    TMoyenReglement& Moyen(int index) const { return Item<TMoyenReglement>(index); }

    // One row per function of each means' account, a means' rows together: one unchanged means per
    // MOYEN_REGLEMENT_ID with its account's function codes in slots 0, 1, 2... Text columns trimmed.
    void Load(db::Dataset& query);
    // A new means (state new) with a new account.
    TMoyenReglement& AddMoyenReglement();
    // Every means is marked deleted.
    void SupprimerTout();
    // Some means on that account (its key) is new, resp. marked deleted.
    bool IsCompteNouveau(const QString& compteCgId) const;
    bool IsCompteSupprime(const QString& compteCgId) const;
    // The authorisation's type changed: a means of both kinds takes the new type, a means of the other
    // kind is marked deleted. Returns false.
    bool AppliquerTypeHabil(const QString& type);

    // Over the usable means that are not marked deleted; the Get forms give the first in list order,
    // null when there is none.
    bool ExisteDepot() const { return GetDepot() != nullptr; }
    TMoyenReglement* GetDepot() const;
    bool ExisteDepotAvances() const { return GetDepotAvances() != nullptr; }
    TMoyenReglement* GetDepotAvances() const;
    bool ExisteDepotRecettes() const { return GetDepotRecettes() != nullptr; }
    TMoyenReglement* GetDepotRecettes() const;
    bool ExisteDEPCC() const { return GetDEPCC() != nullptr; }
    TMoyenReglement* GetDEPCC() const;
    bool ExisteDEPTR() const;
    bool ExisteCaisse() const { return GetCaisse() != nullptr; }
    TMoyenReglement* GetCaisse() const;
    bool ExisteCaisseAvances() const;
    bool ExisteCaisseRecettes() const;
    bool ExisteCHEQB() const;
    bool ExisteCompteCHEQB() const { return ExisteCHEQB(); }
    bool ExisteCHVAC() const { return GetChequesVacances() != nullptr; }
    TMoyenReglement* GetChequesVacances() const;
    bool ExisteCarteBancaire() const { return ExisteCBD() || ExisteCBR(); }
    bool ExisteCBD() const;
    bool ExisteCBR() const;
    bool ExisteCCPEN() const;
    // Over every means, whatever its state and UTILISABLE.
    bool ExisteDEPTRAvances() const;
    bool ExisteDEPTRRecettes() const;
    // Usable means not marked deleted of each kind ("RA", "RR", "RRA").
    int CountAvances() const;
    int CountRecettes() const;
    int CountMixtes() const;

  private:
    template <class Pred>
    TMoyenReglement* firstUsable(Pred pred) const;
};

// What the receipt and expense natures share: the nature's account, code and label, and the flags.
class TNatureRegie : public TItemUpdatable {
  public:
    // Null for a bare nature.
    TCompteCG* Compte() const { return compte_.get(); }
    TCompteCG& CreerCompte();

    QChar TRANSFERE() const { return transfere_; }
    QChar UTILISABLE() const { return utilisable_; }
    void SetUTILISABLE(QChar v) { SetTracked(utilisable_, v); }
    const QString& CODE() const { return code_; }
    void SetCODE(const QString& v) { SetTracked(code_, v); }
    const QString& LIBELLE() const { return libelle_; }
    void SetLIBELLE(const QString& v) { SetTracked(libelle_, v); }
    int HABILITATION_VAVUV_ID() const { return habilitationId_; }
    void SetHABILITATION_VAVUV_ID(int v) { SetTracked(habilitationId_, v); }

  protected:
    friend class TNaturesLoader;
    std::unique_ptr<TCompteCG> compte_;
    QChar transfere_, utilisable_;
    QString code_, libelle_;
    int habilitationId_ = 0;
};

class TNatureRecette : public TNatureRegie {
  public:
    TNatureRecette() = default;
    static std::unique_ptr<TNatureRecette> Create();
};

class TNatureDepense : public TNatureRegie {
  public:
    TNatureDepense() = default;
    static std::unique_ptr<TNatureDepense> Create();
    void SetTRANSFERE(QChar v) { SetTracked(transfere_, v); }
    Currency MONTANT_MAX() const { return montantMax_; }
    void SetMONTANT_MAX(Currency v) { SetTracked(montantMax_, v); }

  private:
    friend class TNaturesLoader;
    Currency montantMax_;
};

// Reads one nature row into a bare nature (shared by both lists).
class TNaturesLoader {
  public:
    static void LoadCommon(TNatureRegie& nature, db::Dataset& query, const QString& keyColumn);
    static void LoadMontant(TNatureDepense& nature, db::Dataset& query);
};

// The operations both nature lists offer.
template <class T>
class TNatures : public TItemUpdatableList {
  public:
    TNatures() : TItemUpdatableList(TItemClass::Of<T>()) {}
    T& Nature(int index) const { return this->template Item<T>(index); }

    // A new nature (state new) with a new account.
    T& AddNature() {
        auto& nature = static_cast<T&>(AddEtat(isNew));
        nature.CreerCompte();
        return nature;
    }
    void SupprimerTout() {
        for (int i = 0; i < Count(); ++i) GetUpdatable(i).SetEtat(isDeleted);
    }
    // Natures not marked deleted whose UTILISABLE is "O".
    int CountUtilisables() const {
        int n = 0;
        for (int i = 0; i < Count(); ++i) {
            const T& nature = Nature(i);
            if (nature.Etat() != isDeleted && nature.UTILISABLE() == QLatin1Char('O')) ++n;
        }
        return n;
    }
    bool IsCompteNouveau(const QString& compteCgId) const { return anyOnAccount(compteCgId, isNew); }
    bool IsCompteSupprime(const QString& compteCgId) const { return anyOnAccount(compteCgId, isDeleted); }
    bool HasChanges() const {
        for (int i = 0; i < Count(); ++i)
            if (GetUpdatable(i).Etat() != isUnchanged) return true;
        return false;
    }

  private:
    bool anyOnAccount(const QString& compteCgId, TItemState state) const {
        for (int i = 0; i < Count(); ++i) {
            const T& nature = Nature(i);
            if (nature.Etat() == state && nature.Compte() && nature.Compte()->ID() == compteCgId) return true;
        }
        return false;
    }
};

class TNaturesRecettes : public TNatures<TNatureRecette> {
  public:
    // From the first row, one unchanged nature per row with its account: NATURE_RECETTE_ID,
    // COMPTE_CG_ID, NUMERO_CG and LIBELLE_CG (account setters), AUTORISATION_ID, TRANSFERE and
    // UTILISABLE (first character), CODE, LIBELLE; text columns trimmed.
    void Load(db::Dataset& query);
};

class TNaturesDepenses : public TNatures<TNatureDepense> {
  public:
    // As for the receipt natures, keyed by NATURE_DEPENSE_ID, with MONTANT_MAX.
    void Load(db::Dataset& query);
};

}  // namespace qor
