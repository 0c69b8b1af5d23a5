#pragma once
// The receipt entry window (TfrmDetailEncaissement) and its line window (TfrmDetailLigneEncaissement):
// the header typed by the user, the lines edited in memory, and one save in one transaction through
// TdmEncaissements. No SQL here.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <optional>
#include <vector>

#include "ledrin/receipts/pour_ordre.h"
#include "ledrin/receipts/receipt_lines.h"
#include "ledrin/receipts/receipts.h"

namespace qor {
class TNombreCurrency;
}

namespace qor::ledrin::receipts {

// One line, with or without a receivable; `resteADistribuer`: the receipt's amount minus its lines.
class TfrmDetailLigneEncaissement : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailLigneEncaissement(TdmMain& dm, const SessionContext& ctx, const EditionLignes& edition,
                                const LigneEncaissement* ligne, const QString& etablissementId, std::int64_t compteId,
                                Currency resteADistribuer, bool documentStocke, QWidget* parent = nullptr,
                                bool pourOrdre = false);
    // The amount check and the line's checks; the record in `Ligne()` when true.
    bool Valider();
    const LigneEncaissement& Ligne() const { return ligne_; }

    QRadioButton* rbAvecCreance;
    QRadioButton* rbSansCreance;
    QComboBox* cbCreance;
    QComboBox* cbCompte;
    QLineEdit* edReference;
    TNombreCurrency* nbcMontant;
    QCheckBox* chkRecetteExterne;
    QPushButton* btOK;

  private:
    TdmMain& main_;
    TdmLignesEncaissement dm_;
    std::vector<CreanceOfferte> creances_;
    std::vector<ElementListe> comptes_;
    LigneEncaissement ligne_;
    const LigneEncaissement* editee_;
    std::int64_t compteId_;
    Currency reste_;
    bool stocke_;
    bool pourOrdre_;
    void creanceChoisie();
};

class TfrmDetailEncaissement : public QDialog {
    Q_OBJECT
  public:
    // `id` 0: a new receipt; `lecture`: view only.
    TfrmDetailEncaissement(TdmEncaissements& dm, std::int64_t id, bool lecture, const QStringList& etablissements,
                           QWidget* parent = nullptr);
    bool Pret() const { return pret_; }
    // Saves; the refusal shown, false when nothing was saved.
    bool Enregistrer();
    EditionLignes& Lignes() { return edition_; }
    void AfficherLignes();

    TNombreCurrency* nbcMontant;
    QComboBox* cbTireur;
    QComboBox* cbEtablissement;
    QComboBox* cbComptePaiement;
    QCheckBox* chkAEditer;
    QComboBox* cbAgence;
    QComboBox* cbVille;
    QLineEdit* edCheque;
    QTableWidget* lvLignes;
    QPushButton* btAjouter;
    QPushButton* btModifier;
    QPushButton* btSupprimer;
    QPushButton* btOK;

  private:
    TdmEncaissements& dm_;
    std::int64_t id_;
    bool pret_ = true;
    std::optional<Encaissement> charge_;
    EditionLignes edition_;
    std::vector<ElementListe> comptes_, agences_, villes_;
    void chargerComptes();
    // A branch or town typed that the list does not hold: created on the fly when the user agrees.
    bool agenceVilleSaisies();
    void compteChange();
    std::int64_t choisi(const QComboBox* c, const std::vector<ElementListe>& l) const;
};

// A pour ordre receipt: its origin account and its lines, saved through TdmEncaissementsPourOrdre.
class TfrmDetailEncaissementPourOrdre : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailEncaissementPourOrdre(TdmEncaissementsPourOrdre& dm, std::int64_t id, bool lecture, QWidget* parent = nullptr);
    bool Pret() const { return pret_; }
    // 259 asked; the refusal shown; false when nothing was saved.
    bool Enregistrer();
    EditionLignes& Lignes() { return edition_; }
    void AfficherLignes();

    QComboBox* cbCompte;
    QTableWidget* lvLignes;
    QPushButton* btAjouter;
    QPushButton* btSupprimer;
    QPushButton* btOK;

  private:
    TdmEncaissementsPourOrdre& dm_;
    bool pret_ = true;
    EncaissementPourOrdre charge_;
    EditionLignes edition_;
    std::vector<ElementListe> comptes_;
    std::int64_t compte() const;
};

}  // namespace qor::ledrin::receipts
