#pragma once
// The entry window of a market reaffectation: the user picks a mandated liquidation (slip, mandate,
// liquidation), sees its assignment in force and enters the new one. The same window views or
// modifies a pending reaffectation and, without being shown, deletes one. Every read and write goes
// through the list's data module; a write that fails leaves the window open on the entry.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <cstdint>
#include <functional>

#include "framework/ui/numeric_edit.h"
#include "pilvo/market/market_split.h"
#include "pilvo/suppliers/reaffectations/reaffectation_data.h"

namespace qor::pilvo::reaffectations {

class TfrmReaffectMarche : public QDialog {
    Q_OBJECT
  public:
    enum Mode { Creation = 0, Modification = 1, Visualisation = 2, Suppression = 3 };

    TfrmReaffectMarche(TdmReaffectMarche& dm, int mode, std::int64_t liquidationId, QWidget* owner = nullptr);
    ~TfrmReaffectMarche() override;

    // The way in: creation (mode 0) gives back the chosen liquidation's id, -1 when cancelled.
    static int ShowCreateModal(TdmReaffectMarche& dm, int mode, std::int64_t& liquidationId);

    // The line dialog (mode 0 creation, 1 modification); tests put their own. Returns the dialog's
    // result: 1 OK, 6 "Appliquer", anything else cancels.
    using DialogueLigne = std::function<int(int mode, market::TLigneAffectationMarche& ligne, Currency montant)>;
    void SetDialogueLigne(DialogueLigne d) { dialogueLigne_ = std::move(d); }

    // Fills the cascade as the mode asks; for a deletion, deletes (true when it was).
    bool Preparer();
    void cbBordereauxChange();
    void cbMandatsChange();
    void cbLiquidationsChange();
    void cbMarcheNewClick();
    void ActionAjouterExecute();
    void ActionModifierExecute();
    void ActionSupprimerExecute();
    void InitAffectations();
    void GriserMenuGrille();
    bool ControleSaisie();
    // OK: checks, saves, closes on success; the window stays open on a refusal or a failure.
    void BoutonOKClick();
    bool ValiderSaisie();

    std::int64_t LiquidationId() const { return liquidationId_; }
    market::TAffectationMarche& Nouvelle() { return nouvelle_; }
    const market::TAffectationMarche& Origine() const { return origine_; }

    QComboBox* cbBordereaux;
    QComboBox* cbMandats;
    QComboBox* cbLiquidations;
    QGroupBox* gbOld;
    QCheckBox* cbMarcheOld;
    QTableWidget* stAffectationsOld;
    TNombreCurrency* ncAAffecter;
    QGroupBox* gbNew;
    QCheckBox* cbMarcheNew;
    QTableWidget* stAffectationsNew;
    TNombreCurrency* ncTotal;
    QPushButton* BoutonOK;
    QPushButton* BoutonAnnuler;
    QPushButton* BoutonAide;
    QAction* ActionAjouter;
    QAction* ActionModifier;
    QAction* ActionSupprimer;
    QMenu* ppMenu;

  private:
    TdmReaffectMarche& dm_;
    int mode_;
    std::int64_t liquidationId_;
    market::TAffectationMarche origine_, nouvelle_, enregistree_;
    TInfosMarche infosOrigine_, infosEnAttente_;
    DialogueLigne dialogueLigne_;

    void remplirCombo(QComboBox* combo, const TLignesCombo& lignes);
    std::int64_t idChoisi(const QComboBox* combo) const;
    Currency montantLiquidation() const;
    Currency remplirGrille(const market::TAffectationMarche& a, QTableWidget* grille);
    void viderGrille(QTableWidget* grille);
    int ligneChoisie() const;
};

}  // namespace qor::pilvo::reaffectations
