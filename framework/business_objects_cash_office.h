#pragma once
// A cash office's authorisation (HABILITATIONS_REGIES and its companion rows) as the authorisation
// windows load, change and save it: its régisseurs, type, receipts and advances parts, deposit account,
// means of payment and natures, and the surety (caution) and responsibility indemnity computed from the
// regulatory scale. The windows compare the "as loaded" copies with the current values to see what the
// user changed.
#include <QChar>
#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>

#include "framework/business_objects_accounts.h"
#include "framework/deposit_accounts.h"
#include "framework/items.h"
#include "platform/db/dataset.h"
#include "platform/text/currency.h"

namespace qor {

class TEtablissement;

// A régisseur (cashier); key "-1" for none.
class TRegisseur : public TItemUpdatable {
  public:
    const QString& NOM() const { return nom_; }
    // An empty name also empties the key.
    void SetNOM(const QString& v);
    const QString& GRADE() const { return grade_; }
    void SetGRADE(const QString& v) { SetAlwaysTracked(grade_, v); }
    int HABILITATION_VAVUV_ID() const { return habilitationId_; }
    void SetHABILITATION_VAVUV_ID(int v) { habilitationId_ = v; }

  private:
    QString nom_, grade_;
    int habilitationId_ = 0;
};

class TRegisseurs : public TItemUpdatableList {
  public:
    TRegisseurs() : TItemUpdatableList(TItemClass::Of<TRegisseur>()) {}
    TRegisseur& Regisseur(int index) const { return Item<TRegisseur>(index); }
    // From the first row, one régisseur per row (REGISSEUR_ID, NOM, GRADE, trimmed) through the setters:
    // new, or modified when it has a grade.
    void Load(db::Dataset& query);
    // Index of the last régisseur with that key; -1 when none.
    int IndexOfID(const QString& id) const;
};

// The kind of authorisation: key "RR" receipts, "RA" advances, "RRA" both.
class TTypeHabil : public TItemUpdatable {
  public:
    const QString& LIBELLE() const { return libelle_; }
    void SetLIBELLE(const QString& v) { libelle_ = v; }

  private:
    QString libelle_;
};

class TTypeHabils : public TItemUpdatableList {
  public:
    TTypeHabils() : TItemUpdatableList(TItemClass::Of<TTypeHabil>()) {}
    TTypeHabil& Type(int index) const { return Item<TTypeHabil>(index); }
    // From the first row, one new type per row (TYPE_HABILITATION_ID, LIBELLE, trimmed).
    void Load(db::Dataset& query);
};

// A reference service (key SERVICE_REFERENCE_ID).
class TService : public TItemUpdatable {
  public:
    const QString& LIBELLE() const { return libelle_; }
    void SetLIBELLE(const QString& v) { SetAlwaysTracked(libelle_, v); }
    const QString& UTILISATION() const { return utilisation_; }
    void SetUTILISATION(const QString& v) { utilisation_ = v; }
    const QString& CODE() const { return code_; }
    void SetCODE(const QString& v) { SetAlwaysTracked(code_, v); }

  private:
    friend class TServices;
    QString libelle_, utilisation_, code_;
};

class TServices : public TItemUpdatableList {
  public:
    TServices() : TItemUpdatableList(TItemClass::Of<TService>()) {}
    TService& Service(int index) const { return Item<TService>(index); }
    // From the first row, one new service per row (SERVICE_REFERENCE_ID, LIBELLE as read, UTILISATION and
    // CODE trimmed).
    void Load(db::Dataset& query);
};

// The receipts part of an authorisation; every setter always tracks.
class TVavuvRecette : public TItemUpdatable {
  public:
    TVavuvRecette();
    ~TVavuvRecette() override;

    // Only their keys are loaded.
    TCompteCG& CompteHabilitation() const { return *compteHabilitation_; }
    TCompteCG& CompteSuivi() const { return *compteSuivi_; }
    Currency ENCAISSE_MAX() const { return encaisseMax_; }
    void SetENCAISSE_MAX(Currency v) { SetAlwaysTracked(encaisseMax_, v); }
    Currency EncaisseMaxInitial() const { return encaisseMaxInitial_; }
    Currency FONDS_CAISSE_MAX() const { return fondsCaisseMax_; }
    void SetFONDS_CAISSE_MAX(Currency v) { SetAlwaysTracked(fondsCaisseMax_, v); }
    Currency RECETTES_MENSUELLES() const { return recettesMensuelles_; }
    void SetRECETTES_MENSUELLES(Currency v) { SetAlwaysTracked(recettesMensuelles_, v); }
    int PERIODICITE_JUSTIF() const { return periodiciteJustif_; }
    void SetPERIODICITE_JUSTIF(int v) { SetAlwaysTracked(periodiciteJustif_, v); }

    // Reads the columns of the current row directly (no state change); both copies take ENCAISSE_MAX.
    void Load(db::Dataset& query);

  private:
    std::unique_ptr<TCompteCG> compteHabilitation_, compteSuivi_;
    Currency encaisseMax_, encaisseMaxInitial_, fondsCaisseMax_, recettesMensuelles_;
    int periodiciteJustif_ = 0;
};

// The advances part of an authorisation; every setter always tracks.
class TVavuvAvance : public TItemUpdatable {
  public:
    TVavuvAvance();
    ~TVavuvAvance() override;

    TCompteCG& CompteHabilitation() const { return *compteHabilitation_; }
    TCompteCG& CompteSuivi() const { return *compteSuivi_; }
    int PERIODICITE_JUSTIFS() const { return periodiciteJustifs_; }
    void SetPERIODICITE_JUSTIFS(int v) { SetAlwaysTracked(periodiciteJustifs_, v); }
    // The reference service to which the advance is restricted.
    TService& Service() const { return *service_; }
    Currency DEPENSES_MENSUELLES() const { return depensesMensuelles_; }
    void SetDEPENSES_MENSUELLES(Currency v) { SetAlwaysTracked(depensesMensuelles_, v); }
    Currency AVANCE() const { return avance_; }
    void SetAVANCE(Currency v) { SetAlwaysTracked(avance_, v); }
    Currency AvanceInitiale() const { return avanceInitiale_; }

    // Reads the columns of the current row directly (no state change); SERVICE_CODE goes through the
    // service's CODE setter; both copies take AVANCE.
    void Load(db::Dataset& query);

  private:
    std::unique_ptr<TCompteCG> compteHabilitation_, compteSuivi_;
    std::unique_ptr<TService> service_;
    int periodiciteJustifs_ = 0;
    Currency depensesMensuelles_, avance_, avanceInitiale_;
};

// One bracket of the surety/indemnity scale (key CAUTION_INDEMNITE_ID). A bracket whose FIN is lower
// than its DEB is open upward.
class TChap2Art4_V : public TItemUpdatable {
  public:
    Currency MMAX_RA_DEB, MMAX_RA_FIN;  // the advance
    Currency MMOY_RC_DEB, MMOY_RC_FIN;  // the average monthly receipts
    Currency MTOT_RA_DEB, MTOT_RA_FIN;  // the total of both
    Currency MONTANT_CAU;               // surety
    Currency MONTANT_IND;               // indemnity
};

class TChap2Art4_Vs : public TItemUpdatableList {
  public:
    TChap2Art4_Vs() : TItemUpdatableList(TItemClass::Of<TChap2Art4_V>()) {}
    TChap2Art4_V& Tranche(int index) const { return Item<TChap2Art4_V>(index); }
    // From the first row, one new bracket per row, in query order.
    void Load(db::Dataset& query);
};

class THabilVavuv : public TItemUpdatable {
  public:
    // Every owned object is created: the four régisseurs other than the previous one with key "-1";
    // TRANSFERE "N", previous DUREE 0.
    THabilVavuv();
    explicit THabilVavuv(std::int64_t id);
    ~THabilVavuv() override;

    // The scale the computation uses (not owned; the authorisation window attaches it).
    void SetBareme(const TChap2Art4_Vs* bareme) { bareme_ = bareme; }
    const TChap2Art4_Vs* Bareme() const { return bareme_; }

    TEtablissement& Etablissement() const { return *etablissement_; }
    TCompteDepot& CompteDepot() const { return *compteDepot_; }
    TCompteDepot& CompteDepotInitial() const { return *compteDepotInitial_; }
    // Replaces the deposit account (tracking).
    void SetCompteDepot(std::unique_ptr<TCompteDepot> compte);
    TRegisseur& Regisseur() const { return *regisseur_; }
    TRegisseur& RegisseurInitial() const { return *regisseurInitial_; }
    TRegisseur& Suppleant() const { return *suppleant_; }
    TRegisseur& SuppleantInitial() const { return *suppleantInitial_; }
    TRegisseur& RegisseurPrecedent() const { return *regisseurPrecedent_; }
    TTypeHabil& Type() const { return *type_; }
    TTypeHabil& TypeInitial() const { return *typeInitial_; }
    TVavuvRecette& Recette() const { return *recette_; }
    TVavuvAvance& Avance() const { return *avance_; }
    TMoyenReglements& MoyenReglements() const { return *moyens_; }
    TNaturesRecettes& NaturesRecettes() const { return *naturesRecettes_; }
    TNaturesDepenses& NaturesDepenses() const { return *naturesDepenses_; }

    // The result of the last check of the detail or change-of-régisseur window.
    bool Valide() const { return valide_; }
    void SetValide(bool v) { SetTracked(valide_, v); }
    // The duration of a permanent authorisation.
    static constexpr int kPermanent = 365;
    // What the period columns of a permanent authorisation hold, read back as no date (the
    // cash-office program reads it so).
    static QDate DateSansPeriode() { return {1899, 12, 30}; }
    int NUMERO() const { return numero_; }
    // Given by the save from the base's counter.
    void SetNUMERO(int v) { numero_ = v; }
    // The régisseur's name is not in REGISSEURS yet: the save inserts him.
    bool NouveauRegisseur() const { return nouveauRegisseur_; }
    void SetNouveauRegisseur(bool v) { SetTracked(nouveauRegisseur_, v); }
    // The means-of-payment window chose to open a deposit account (rather than name an existing one).
    bool OuvertureCompteDepot() const { return ouvertureCompteDepot_; }
    void SetOuvertureCompteDepot(bool v) { ouvertureCompteDepot_ = v; }
    // Runs the surety and indemnity computation first.
    int GetDuree();
    int DureePrecedente() const { return dureePrecedente_; }
    // A duration above 365 is ignored; 365 (permanent) empties both dates.
    void SetDuree(int duree);
    QDate DATE_DEB_HABILITATION() const { return dateDeb_; }
    QDate DATE_FIN_HABILITATION() const { return dateFin_; }
    // The period of a temporary authorisation (tracking).
    void SetPeriode(QDate debut, QDate fin) {
        SetTracked(dateDeb_, debut);
        SetTracked(dateFin_, fin);
    }
    const QString& OBJET() const { return objet_; }
    void SetOBJET(const QString& v) { SetTracked(objet_, v); }
    QDate DATE_HABILITATION() const { return dateHabilitation_; }
    void SetDATE_HABILITATION(QDate v) { SetTracked(dateHabilitation_, v); }
    QChar TRANSFERE() const { return transfere_; }
    QDate DATE_ACCORD_TPG() const { return dateAccordTpg_; }
    void SetDATE_ACCORD_TPG(QDate v) { SetTracked(dateAccordTpg_, v); }
    QChar VALIDATION_CLOTURE() const { return validationCloture_; }
    QDate DATE_CLOTURE() const { return dateCloture_; }
    Currency GetIndemnite() const { return indemnite_; }
    void SetINDEMNITE(Currency v) { SetTracked(indemnite_, v); }
    Currency IndemniteInitiale() const { return indemniteInitiale_; }
    Currency GetCaution() const { return caution_; }
    void SetCAUTION(Currency v) { SetTracked(caution_, v); }
    Currency CautionInitiale() const { return cautionInitiale_; }
    QDate DATE_MUTATION() const { return dateMutation_; }
    void SetDATE_MUTATION(QDate v) { SetTracked(dateMutation_, v); }

    bool IsVavuvRecettes() const { return type_->ID() == QLatin1String("RR"); }
    bool IsVavuvAvances() const { return type_->ID() == QLatin1String("RA"); }
    bool IsVavuvMixte() const { return type_->ID() == QLatin1String("RRA"); }

    // One authorisation with its joined columns; a query of zero or several rows leaves the object as
    // it was.
    void Load(db::Dataset& query);
    void LoadVavuvRecette(db::Dataset& query) { recette_->Load(query); }
    void LoadVavuvAvance(db::Dataset& query) { avance_->Load(query); }

    // Surety and indemnity from the scale, the type, the amounts and the duration (see the .cpp).
    void CalculCautionIndemnite();
    void Delete() { FState = isDeleted; }

  private:
    const TChap2Art4_Vs* bareme_ = nullptr;
    std::unique_ptr<TEtablissement> etablissement_;
    std::unique_ptr<TCompteDepot> compteDepot_, compteDepotInitial_;
    std::unique_ptr<TRegisseur> regisseur_, regisseurInitial_, suppleant_, suppleantInitial_,
        regisseurPrecedent_;
    std::unique_ptr<TTypeHabil> type_, typeInitial_;
    std::unique_ptr<TVavuvRecette> recette_;
    std::unique_ptr<TVavuvAvance> avance_;
    std::unique_ptr<TMoyenReglements> moyens_;
    std::unique_ptr<TNaturesRecettes> naturesRecettes_;
    std::unique_ptr<TNaturesDepenses> naturesDepenses_;
    bool valide_ = false;
    bool nouveauRegisseur_ = false;
    bool ouvertureCompteDepot_ = false;
    int numero_ = 0;
    int duree_ = 0;
    int dureePrecedente_ = 0;
    QDate dateDeb_, dateFin_, dateHabilitation_, dateAccordTpg_, dateCloture_, dateMutation_;
    QString objet_;
    QChar transfere_, validationCloture_;
    Currency indemnite_, indemniteInitiale_, caution_, cautionInitiale_;
};

}  // namespace qor
