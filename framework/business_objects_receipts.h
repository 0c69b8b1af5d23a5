#pragma once
// The lines of a receipt (LIGNES_ENCAISSEMENTS): each settles a receivable, is booked on an account or
// records an overpayment. The line keeps the receivable, account and amount as read from the database,
// so that saving a changed line can first undo its former effect on the receivable it settled.
#include <QString>
#include <cstdint>

#include "framework/items.h"
#include "platform/text/currency.h"

namespace qor {

class TLigneEncaissement : public TItemUpdatable {
  public:
    std::int64_t LIGNE_ENCAISSEMENT_ID() const { return id_; }
    void SetLigneEncaissementID(std::int64_t v) { SetTracked(id_, v); }
    std::int64_t ENCAISSEMENT_COMPTABLE_ID() const { return encaissementId_; }
    void SetEncaissementID(std::int64_t v) { SetTracked(encaissementId_, v); }
    std::int64_t CREANCE_ID() const { return creanceId_; }
    void SetCreanceID(std::int64_t v) { SetTracked(creanceId_, v); }
    const QString& NumeroCreance() const { return numeroCreance_; }
    void SetNumeroCreance(const QString& v) { SetTracked(numeroCreance_, v); }
    // The receivable of a "pour ordre" line (loaded from CREANCE_ID).
    std::int64_t CreancePourOrdreID() const { return creancePourOrdreId_; }
    void SetCreancePourOrdreID(std::int64_t v) { SetTracked(creancePourOrdreId_, v); }
    std::int64_t COMPTE_CG_ID() const { return compteCgId_; }
    void SetCompteCGID(std::int64_t v) { SetTracked(compteCgId_, v); }
    // The account's number (COMPTE_LIAISON for a "pour ordre" line).
    const QString& NumeroCompte() const { return numeroCompte_; }
    void SetNumeroCompte(const QString& v) { SetTracked(numeroCompte_, v); }
    Currency MONTANT() const { return montant_; }
    void SetMontant(Currency v) { SetTracked(montant_, v); }
    // Loaded from MONTANT; 0 for a new line or a reset.
    Currency MontantAffecte() const { return montantAffecte_; }
    void SetMontantAffecte(Currency v) { SetTracked(montantAffecte_, v); }
    // RECETTE_EXTERNE = "O".
    bool RECETTE_EXTERNE() const { return recetteExterne_; }
    void SetRecetteExterne(bool v) { SetTracked(recetteExterne_, v); }
    const QString& REFERENCE() const { return reference_; }
    void SetReference(const QString& v) { SetTracked(reference_, v); }
    std::int64_t TROP_PERCU_ID() const { return tropPercuId_; }
    void SetTropPercuID(std::int64_t v) { SetTracked(tropPercuId_, v); }
    // Column OLDETAB.
    const QString& AncienEtab() const { return ancienEtab_; }
    void SetAncienEtab(const QString& v) { SetTracked(ancienEtab_, v); }
    // The result of the check of a "pour ordre" line.
    bool Verifie() const { return verifie_; }
    void SetVerifie(bool v) { SetTracked(verifie_, v); }

    // As read from the database (plain stores).
    std::int64_t CreanceIDInitial() const { return creanceIdInitial_; }
    void SetCreanceIDInitial(std::int64_t v) { creanceIdInitial_ = v; }
    std::int64_t CompteCGIDInitial() const { return compteCgIdInitial_; }
    void SetCompteCGIDInitial(std::int64_t v) { compteCgIdInitial_ = v; }
    Currency MontantInitial() const { return montantInitial_; }
    void SetMontantInitial(Currency v) { montantInitial_ = v; }

  private:
    std::int64_t id_ = 0, encaissementId_ = 0, creanceId_ = 0, creancePourOrdreId_ = 0, compteCgId_ = 0,
                 tropPercuId_ = 0;
    std::int64_t creanceIdInitial_ = 0, compteCgIdInitial_ = 0;
    QString numeroCreance_, numeroCompte_, reference_, ancienEtab_;
    Currency montant_, montantAffecte_, montantInitial_;
    bool recetteExterne_ = false;
    bool verifie_ = false;
};

}  // namespace qor
