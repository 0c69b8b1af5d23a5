#pragma once
// The beneficiaries of payments (BENEFICIAIRES_PAIEMENTS), the payees to which a beneficiary's payments
// may be sent (DESTINATAIRES_PAIEMENTS), the lines of payment orders (LIGNES_PAIEMENTS) and the item of
// the payment-mode combo box of the beneficiary window.
#include <QString>
#include <cstdint>
#include <memory>

#include "framework/items.h"
#include "platform/db/dataset.h"
#include "platform/text/currency.h"

namespace qor {

class TDestinataire : public TItemUpdatable {
  public:
    std::int64_t destinataire_paiement_id() const { return id_; }
    void Setdestinataire_paiement_id(std::int64_t v) { id_ = v; }
    int mode_paiement_id() const { return modePaiementId_; }
    void Setmode_paiement_id(int v) { SetTracked(modePaiementId_, v); }
    int ModePaiementIdInitial() const { return modePaiementIdInitial_; }
    const QString& libelle() const { return libelle_; }
    void Setlibelle(const QString& v) { libelle_ = v; }
    const QString& raison_sociale() const { return raisonSociale_; }
    void Setraison_sociale(const QString& v) { SetTracked(raisonSociale_, v); }
    const QString& domiciliation() const { return domiciliation_; }
    void Setdomiciliation(const QString& v) { SetTracked(domiciliation_, v); }
    const QString& ville() const { return ville_; }
    void Setville(const QString& v) { SetTracked(ville_, v); }
    const QString& rib() const { return rib_; }
    void Setrib(const QString& v) { SetTracked(rib_, v); }
    const QString& iban() const { return iban_; }
    void Setiban(const QString& v) { SetTracked(iban_, v); }
    const QString& bic() const { return bic_; }
    void Setbic(const QString& v) { SetTracked(bic_, v); }
    bool SEPA() const { return sepa_; }
    void SetSEPA(bool v) { SetTracked(sepa_, v); }
    // Ticked in the grouping window.
    bool Selectionne() const { return selectionne_; }
    void SetSelectionne(bool v) { selectionne_ = v; }

  private:
    friend class TDestinataires;
    std::int64_t id_ = 0;
    int modePaiementId_ = 0, modePaiementIdInitial_ = 0;
    QString libelle_, raisonSociale_, domiciliation_, ville_, rib_, iban_, bic_;
    bool sepa_ = false;
    bool selectionne_ = false;
};

class TDestinataires : public TItemUpdatableList {
  public:
    TDestinataires() : TItemUpdatableList(TItemClass::Of<TDestinataire>()) {}
    TDestinataire& GetDestinataire(int index) const { return Item<TDestinataire>(index); }
    // From the current row to the end, one unchanged payee per row (mode_paiement_id in both copies).
    void Load(db::Dataset& query);
};

class TBeneficiaire : public TItemUpdatable {
  public:
    TBeneficiaire();
    ~TBeneficiaire() override;

    std::int64_t beneficiaire_paiement_id() const { return id_; }
    void Setbeneficiaire_paiement_id(std::int64_t v) { id_ = v; }
    Currency ca_ordo() const { return caOrdo_; }
    int mode_paiement_id() const { return modePaiementId_; }
    void Setmode_paiement_id(int v) { SetTracked(modePaiementId_, v); }
    const QString& libelle() const { return libelle_; }
    const QString& raison_sociale() const { return raisonSociale_; }
    void Setraison_sociale(const QString& v) { SetTracked(raisonSociale_, v); }
    const QString& adresse1() const { return adresse1_; }
    void Setadresse1(const QString& v) { SetTracked(adresse1_, v); }
    const QString& adresse2() const { return adresse2_; }
    void Setadresse2(const QString& v) { SetTracked(adresse2_, v); }
    const QString& code_postal() const { return codePostal_; }
    void Setcode_postal(const QString& v) { SetTracked(codePostal_, v); }
    const QString& ville() const { return ville_; }
    void Setville(const QString& v) { SetTracked(ville_, v); }
    const QString& etablissement_id() const { return etablissementId_; }
    void Setetablissement_id(const QString& v) { SetTracked(etablissementId_, v.trimmed()); }
    const QString& numero() const { return numero_; }
    void Setnumero(const QString& v) { numero_ = v.trimmed(); }
    const QString& domiciliation() const { return domiciliation_; }
    void Setdomiciliation(const QString& v) { SetTracked(domiciliation_, v); }
    const QString& origine() const { return origine_; }
    void Setorigine(const QString& v) { origine_ = v.trimmed(); }
    const QString& rib() const { return rib_; }
    void Setrib(const QString& v) { SetTracked(rib_, v.trimmed()); }
    const QString& iban() const { return iban_; }
    void Setiban(const QString& v) { SetTracked(iban_, v.trimmed()); }
    const QString& bic() const { return bic_; }
    void Setbic(const QString& v) { SetTracked(bic_, v.trimmed()); }
    bool SEPA() const { return sepa_; }
    void SetSEPA(bool v) { SetTracked(sepa_, v); }
    // At least one payee is ticked in the grouping window.
    bool Selectionne() const { return selectionne_; }
    void SetSelectionne(bool v) { selectionne_ = v; }

    TDestinataires& Destinataires() const { return *destinataires_; }
    // Replaces the payees list (the previous one is freed).
    void SetDestinataires(std::unique_ptr<TDestinataires> destinataires);

    // From the current row to the end of the query, stores each row's columns (the last row wins) and
    // sets the state unchanged.
    void Load(db::Dataset& query);
    // One of the payees has exactly this name.
    bool ExisteDestinataire(const QString& raisonSociale) const;
    // The number that follows `last`: 90001 when last is below 90000, else last + 1, followed by the
    // check letter of the number modulo 23 in "ABCDEFGHJKLMNPRSTUVWXYZ" (remainders 0 and 1 both give
    // "A"). Empty on any error.
    static QString NumeroSuivant(std::int64_t last);

  private:
    std::int64_t id_ = 0;
    Currency caOrdo_;
    int modePaiementId_ = 0;
    QString libelle_, raisonSociale_, adresse1_, adresse2_, codePostal_, ville_, etablissementId_, numero_,
        domiciliation_, origine_, rib_, iban_, bic_;
    bool sepa_ = false;
    bool selectionne_ = false;
    std::unique_ptr<TDestinataires> destinataires_;
};

// One line of a payment order.
class TLignePaiement : public TItemUpdatable {
  public:
    // Plain: a new line takes its key from the main data module just before insertion.
    std::int64_t LIGNE_PAIEMENT_ID() const { return id_; }
    void SetLIGNE_PAIEMENT_ID(std::int64_t v) { id_ = v; }
    std::int64_t PAIEMENT_ID() const { return paiementId_; }
    void SetPAIEMENT_ID(std::int64_t v) { paiementId_ = v; }
    std::int64_t BENEFICIAIRE_PAIEMENT_ID() const { return beneficiaireId_; }
    void SetBENEFICIAIRE_PAIEMENT_ID(std::int64_t v) { beneficiaireId_ = v; }
    std::int64_t DESTINATAIRE_PAIEMENT_ID() const { return destinataireId_; }
    void SetDESTINATAIRE_PAIEMENT_ID(std::int64_t v) { SetTracked(destinataireId_, v); }
    // "O" order, "B" beneficiary, "D" payee.
    const QString& TYPE_DESTINATAIRE_ID() const { return typeDestinataire_; }
    void SetTYPE_DESTINATAIRE_ID(const QString& v) { SetTracked(typeDestinataire_, v); }
    // "POUR ORDRE" for a line of type "O".
    const QString& RAISON_SOCIALE() const { return raisonSociale_; }
    void SetRAISON_SOCIALE(const QString& v) { SetTracked(raisonSociale_, v); }
    const QString& NumeroBeneficiaire() const { return numeroBeneficiaire_; }
    void SetNumeroBeneficiaire(const QString& v) { SetTracked(numeroBeneficiaire_, v); }
    Currency MONTANT() const { return montant_; }
    void SetMONTANT(Currency v) { SetTracked(montant_, v); }
    std::int64_t COMPTE_CG_ID() const { return compteCgId_; }
    void SetCOMPTE_CG_ID(std::int64_t v) { SetTracked(compteCgId_, v); }
    const QString& NumeroCompte() const { return numeroCompte_; }
    void SetNumeroCompte(const QString& v) { SetTracked(numeroCompte_, v); }
    const QString& REFERENCE() const { return reference_; }
    void SetREFERENCE(const QString& v) { SetTracked(reference_, v); }
    const QString& RIB() const { return rib_; }
    void SetRIB(const QString& v) { SetTracked(rib_, v); }
    const QString& IBAN() const { return iban_; }
    void SetIBAN(const QString& v) { SetTracked(iban_, v); }
    const QString& BIC() const { return bic_; }
    void SetBIC(const QString& v) { SetTracked(bic_, v); }
    const QString& SEPA() const { return sepa_; }
    void SetSEPA(const QString& v) { SetTracked(sepa_, v); }
    int MODE_PAIEMENT_ID() const { return modePaiementId_; }
    void SetMODE_PAIEMENT_ID(int v) { SetTracked(modePaiementId_, v); }
    // "O" deferred payment, "N" otherwise.
    const QString& DIFFERER() const { return differer_; }
    void SetDIFFERER(const QString& v) { SetTracked(differer_, v); }
    // "CO", "OP", "CA", "AU" or empty.
    const QString& MOTIF() const { return motif_; }
    void SetMOTIF(const QString& v) { SetTracked(motif_, v); }
    // The line is settled automatically.
    const QString& REGLEMENT() const { return reglement_; }
    void SetREGLEMENT(const QString& v) { SetTracked(reglement_, v); }

  private:
    std::int64_t id_ = 0, paiementId_ = 0, beneficiaireId_ = 0, destinataireId_ = 0, compteCgId_ = 0;
    QString typeDestinataire_, raisonSociale_, numeroBeneficiaire_, numeroCompte_, reference_, rib_, iban_,
        bic_, sepa_, differer_, motif_, reglement_;
    Currency montant_;
    int modePaiementId_ = 0;
};

// The item of a line of the payment-mode combo box.
class TModePaiement {
  public:
    int MODE_PAIEMENT_ID() const { return id_; }
    void SetMODE_PAIEMENT_ID(int v) { id_ = v; }
    const QString& LIBELLE() const { return libelle_; }
    void SetLIBELLE(const QString& v) { libelle_ = v; }
    int Classement_sur_place() const { return classementSurPlace_; }
    void SetClassement_sur_place(int v) { classementSurPlace_ = v; }

  private:
    int id_ = 0;
    QString libelle_;
    int classementSurPlace_ = 0;
};

}  // namespace qor
