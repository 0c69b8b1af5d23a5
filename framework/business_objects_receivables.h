#pragma once
// Receivable versions (VERSIONS_CREANCES), recovery orders (ORDRES_RECOUVREMENT) and the numbered slips
// that carry them (BORDEREAUX). Every setter is a plain store: the receivables and recovery data modules
// decide by themselves what to insert.
#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "framework/business_objects_accounts.h"
#include "framework/items.h"
#include "platform/db/dataset.h"
#include "platform/text/currency.h"

namespace qor {

class TEtablissement;
class TBordereau;

class TVersionCreance : public TItemUpdatable {
  public:
    std::int64_t VERSION_CREANCE_ID() const { return id_; }
    void SetVersionCreanceID(std::int64_t v) { id_ = v; }
    std::int64_t CREANCE_ID() const { return creanceId_; }
    void SetCreanceID(std::int64_t v) { creanceId_ = v; }
    std::int64_t COMPTE_CG_ID() const { return compteCgId_; }
    void SetCompteCGID(std::int64_t v) { compteCgId_ = v; }
    // None for a version typed by hand (stored as null).
    std::optional<std::int64_t> RECEPTION_ID() const { return receptionId_; }
    void SetReceptionID(std::optional<std::int64_t> v) { receptionId_ = v; }
    // 0 for none.
    std::int64_t RECETTE_EXT_RECEPT_ID() const { return recetteExtReceptId_; }
    void SetRecetteExtReceptID(std::int64_t v) { recetteExtReceptId_ = v; }
    std::int64_t MEMOIRE_RECEPT_ID() const { return memoireReceptId_; }
    void SetMemoireReceptID(std::int64_t v) { memoireReceptId_ = v; }
    // "O" or "N".
    const QString& ANNULEE() const { return annulee_; }
    void SetAnnulee(const QString& v) { annulee_ = v; }
    const QString& ARCHIVE() const { return archive_; }
    void SetArchive(const QString& v) { archive_ = v; }
    // The working date at which the version was made.
    QDate DATE_VERSION() const { return dateVersion_; }
    void SetDateVersion(QDate v) { dateVersion_ = v; }
    Currency MONTANT_TOTAL() const { return montantTotal_; }
    void SetMontantTotal(Currency v) { montantTotal_ = v; }
    const QString& REFERENCE() const { return reference_; }
    void SetReference(const QString& v) { reference_ = v; }
    const QString& DIVISION_ELEVE() const { return divisionEleve_; }
    void SetDivisionEleve(const QString& v) { divisionEleve_ = v; }
    const QString& COMMENTAIRE() const { return commentaire_; }
    void SetCommentaire(const QString& v) { commentaire_ = v; }
    // Deadline and payment date limit; a null date for none.
    QDate DELAI() const { return delai_; }
    void SetDelai(QDate v) { delai_ = v; }
    QDate DATE_PAIEMENT() const { return datePaiement_; }
    void SetDatePaiement(QDate v) { datePaiement_ = v; }
    const QString& DEBITEUR() const { return debiteur_; }
    void SetDebiteur(const QString& v) { debiteur_ = v; }
    const QString& ADRESSE_1() const { return adresse1_; }
    void SetAdresse1(const QString& v) { adresse1_ = v; }
    const QString& ADRESSE_2() const { return adresse2_; }
    void SetAdresse2(const QString& v) { adresse2_ = v; }
    const QString& CODE_POSTAL() const { return codePostal_; }
    void SetCodePostal(const QString& v) { codePostal_ = v; }
    const QString& VILLE() const { return ville_; }
    void SetVille(const QString& v) { ville_ = v; }
    // A new version takes the previous number + 1.
    int NO_VERSION() const { return noVersion_; }
    void SetNoVersion(int v) { noVersion_ = v; }
    // -1 when absent.
    int CONSTATATION() const { return constatation_; }
    void SetConstatation(int v) { constatation_ = v; }
    // Set to -1, resp. empty or "N", by the receivable receptions.
    int INFO_NUMERIQUE() const { return infoNumerique_; }
    void SetInfoNumerique(int v) { infoNumerique_ = v; }
    const QString& INFO_TEXTE() const { return infoTexte_; }
    void SetInfoTexte(const QString& v) { infoTexte_ = v; }

  private:
    std::int64_t id_ = 0, creanceId_ = 0, compteCgId_ = 0, recetteExtReceptId_ = 0, memoireReceptId_ = 0;
    std::optional<std::int64_t> receptionId_;
    QString annulee_, archive_, reference_, divisionEleve_, commentaire_, debiteur_, adresse1_, adresse2_,
        codePostal_, ville_, infoTexte_;
    QDate dateVersion_, delai_, datePaiement_;
    Currency montantTotal_;
    int noVersion_ = 0, constatation_ = -1, infoNumerique_ = 0;
};

// A recovery order (key ORDRE_RECOUVREMENT_ID).
class TOrdreRecouvrement : public TItemUpdatable {
  public:
    // As a list builds it: no establishment, slip or account of its own.
    TOrdreRecouvrement();
    ~TOrdreRecouvrement() override;
    // With its own establishment (no status bar), slip and account.
    static std::unique_ptr<TOrdreRecouvrement> Create();

    Currency MONTANT() const { return montant_; }
    void SetMontant(Currency v) { montant_ = v; }
    int NumeroTitre() const { return numeroTitre_; }
    void SetNumeroTitre(int v) { numeroTitre_ = v; }
    int NumeroBordereau() const { return numeroBordereau_; }
    void SetNumeroBordereau(int v) { numeroBordereau_ = v; }
    int NbPieces() const { return nbPieces_; }
    void SetNbPieces(int v) { nbPieces_ = v; }
    // The slip that carries the order.
    std::int64_t BordereauID() const { return bordereauId_; }
    void SetBordereauID(std::int64_t v) { bordereauId_ = v; }
    int NUMERO() const { return numero_; }
    void SetNumero(int v) { numero_ = v; }
    const QString& ADRESSE_2() const { return adresse2_; }
    void SetAdresse2(const QString& v) { adresse2_ = v; }
    // "O" or "N".
    const QString& RECETTE_EXTERNE() const { return recetteExterne_; }
    void SetRecetteExterne(const QString& v) { recetteExterne_ = v; }
    const QString& REFERENCE() const { return reference_; }
    void SetReference(const QString& v) { reference_ = v; }
    const QString& ADRESSE_1() const { return adresse1_; }
    void SetAdresse1(const QString& v) { adresse1_ = v; }
    const QString& VILLE() const { return ville_; }
    void SetVille(const QString& v) { ville_ = v; }
    const QString& CODE_POSTAL() const { return codePostal_; }
    void SetCodePostal(const QString& v) { codePostal_ = v; }
    const QString& DEBITEUR() const { return debiteur_; }
    void SetDebiteur(const QString& v) { debiteur_ = v; }
    QDate DATE_VALIDATION() const { return dateValidation_; }
    void SetDateValidation(QDate v) { dateValidation_ = v; }

    // Null when the order has none.
    TCompteCG* CompteCG() const { return compte_.get(); }
    void SetCompteCG(std::unique_ptr<TCompteCG> compte) { compte_ = std::move(compte); }
    // Shared with the slip the order was loaded from.
    TEtablissement* Etablissement() const { return etablissement_.get(); }
    const std::shared_ptr<TEtablissement>& EtablissementPartage() const { return etablissement_; }
    void SetEtablissement(std::shared_ptr<TEtablissement> etablissement) {
        etablissement_ = std::move(etablissement);
    }
    TBordereau* Bordereau() const { return bordereau_.get(); }

  private:
    Currency montant_;
    int numeroTitre_ = 0, numeroBordereau_ = 0, nbPieces_ = 0, numero_ = 0;
    std::int64_t bordereauId_ = 0;
    QString adresse2_, recetteExterne_, reference_, adresse1_, ville_, codePostal_, debiteur_;
    QDate dateValidation_;
    std::unique_ptr<TCompteCG> compte_;
    std::shared_ptr<TEtablissement> etablissement_;
    std::unique_ptr<TBordereau> bordereau_;
};

class TOrdresRecouvrements : public TItemUpdatableList {
  public:
    TOrdresRecouvrements() : TItemUpdatableList(TItemClass::Of<TOrdreRecouvrement>()) {}
    TOrdreRecouvrement& Ordre(int index) const { return Item<TOrdreRecouvrement>(index); }
};

// A slip (key: its identifier, set by the caller).
class TBordereau : public TItemUpdatable {
  public:
    // With its establishment (no status bar) and an empty orders list.
    TBordereau();
    ~TBordereau() override;

    TEtablissement& Etablissement() const { return *etablissement_; }
    const std::shared_ptr<TEtablissement>& EtablissementPartage() const { return etablissement_; }
    TOrdresRecouvrements& Ordres() const { return *ordres_; }

    Currency TOTAL_REJETS() const { return totalRejets_; }
    Currency TOTAL_ANTERIEURS() const { return totalAnterieurs_; }
    int TOTAL_NB_PIECES_ANTERIEURS() const { return nbPiecesAnterieurs_; }
    int TOTAL_NB_PIECES_REJETS() const { return nbPiecesRejets_; }
    int NUMERO() const { return numero_; }
    // As read, blanks kept.
    const QString& ORIGINE() const { return origine_; }
    QDate DATE_EDITION() const { return dateEdition_; }
    QDate DATE_MANDATEMENT() const { return dateMandatement_; }

    // The slip's row (the query's first): its establishment (loaded by identifier), totals, number, kind
    // and dates. False when the query has no row.
    bool Load(db::Dataset& query);
    // Replaces the orders by those of the query, each sharing the slip's establishment. Any failure
    // (a slip key that is not a number...) stops there and gives false; the orders read so far stay.
    bool LoadOrdres(db::Dataset& query);

  private:
    std::shared_ptr<TEtablissement> etablissement_;
    std::unique_ptr<TOrdresRecouvrements> ordres_;
    Currency totalRejets_, totalAnterieurs_;
    int nbPiecesAnterieurs_ = 0, nbPiecesRejets_ = 0, numero_ = 0;
    QString origine_;
    QDate dateEdition_, dateMandatement_;
};

}  // namespace qor
