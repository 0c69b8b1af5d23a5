#pragma once
// "Engagement": the dialog in which the user creates, modifies or views one commitment of the
// commitment list — its number, supplier, amount, reference, split over the procurement nomenclature
// and budget lines, entered one by one through the budget-line picker. It checks what was typed, then
// lets the data module save it (credit check, forecast thresholds, the retried transaction); nothing is
// written before OK.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "framework/ui/detail_window.h"
#include "framework/ui/numeric_edit.h"
#include "pilvo/budget/ui/budget_line_picker.h"
#include "pilvo/budget/ui/imputation_frame.h"
#include "pilvo/expenses/commitments/commitment_checks.h"
#include "pilvo/expenses/commitments/commitments.h"
#include "pilvo/market/ui/market_panel.h"
#include "pilvo/suppliers/ui/supplier_panel.h"

namespace qor::pilvo::commitments {

class TfrmDetailEngagement : public TfrmModeleDetail {
    Q_OBJECT
  public:
    enum Mode { mdCreation = 0, mdModification = 1, mdVisualisation = 2 };

    // The dialog on the list's current commitment (modification, view) or a new one; 1 when the
    // commitment was saved, 2 when the dialog was cancelled or not shown (no data module, or the
    // re-read of the commitment ended the opening).
    static int ShowCreateModal(TdmEngagements* dm, int mode, QWidget* owner = nullptr);

    TfrmDetailEngagement(TdmEngagements& dm, int mode, QWidget* owner = nullptr);
    ~TfrmDetailEngagement() override;

    // Modification and view: re-reads the list's current commitment and loads it; false when the
    // dialog is not to be shown (the user told why, or he declined the changed values).
    bool ChargerEngagement();
    // OK: the checks, then the save; true when saved (the dialog then closes).
    bool Valider();

    int Mode() const { return mode_; }
    std::int64_t EngagementId() const { return engagementId_; }
    market::TAffectationMarche* Split() { return split_.get(); }
    budget::TImputationList& Lignes() { return CadreImputation->Lignes(); }

    QLineEdit* edNumero;
    suppliers::TPanelFournisseurDF* pnFournisseur;
    TNombreCurrency* edMontant;
    QLineEdit* edReference;
    market::TPanelMarche* pnMarche;
    budget::TCadreImputation* CadreImputation;
    budget::TRCBCImputationsDBE2* PanelImp;
    QPushButton* btOK;
    QPushButton* btCancel;
    QPushButton* btHelp;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    TdmEngagements& dm_;
    int mode_;
    std::int64_t engagementId_ = -1;
    std::unique_ptr<market::TAffectationMarche> split_;
    std::unique_ptr<market::TInstanceAffectationMarche> marche_;
    int helpContext_ = 331;

    void construire();
    void brancherSaisie();
    void edNumeroChange();
    void edMontantChange();
    void pnFournisseurUnknownRaisonSociale();
    void pnFournisseurbtDetailClick();
    void pnMarchebtDetailClick();
    void btOKClick();
    void btHelpClick();
    void ouvrirFournisseur(int mode);
    bool droitFournisseurs() const;
    void focaliser(ChampEngagement champ);
};

}  // namespace qor::pilvo::commitments
