#pragma once
// The reception wizard of the automatic entries: the transfer folder (with the warning of what is
// still waiting), the check of the set (its print, the treasury-disk choice), the confirmation and
// the outcome. The reception itself is the data module's, in one transaction.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "framework/ui/folder_wizard.h"
#include "ledrin/budget_exchange/entries/entries_reception.h"

namespace qor {
class TdmReceptions;
}

namespace qor::ledrin::budget_exchange {

class TfrmAssistRecepEcritures : public TfrmAssistantDossier {
    Q_OBJECT
  public:
    explicit TfrmAssistRecepEcritures(QWidget* owner = nullptr);
    ~TfrmAssistRecepEcritures() override;

    TdmRecepEcritures& DataModule() { return *dm_; }
    const BilanReception& Bilan() const { return bilan_; }
    void btImprimerClick();

    // Page 1 (with the folder and its two lines)
    QLabel* lbBienvenue;
    QGroupBox* gbAvertissement;
    QLabel* lbAvertissement;
    // Page 2
    QLineEdit* edDossierControle;
    QPushButton* btImprimer;
    QLabel* lbImprimer;
    QCheckBox* cbDisquette;
    // Page 3
    QLabel* lbConfirmation;
    QLabel* lbDossierConfirmation;
    // Page 4
    QLabel* lbTerminee;
    QLabel* lbTraiter;
    QLabel* lbCoordonnees;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    std::unique_ptr<TdmReceptions> receptions_;
    std::unique_ptr<TdmRecepEcritures> dm_;
    bool disquetteDepart_ = false;
    BilanReception bilan_;
    bool ecritures_ = false;

    void AfficherDossier();
    void AfficherControle();
    bool ControlerDossier();
};

// Opens the reception wizard, the waiting entries' list and the validation wizard from the main
// window's actions.
void RegisterBudgetExchangeWindows();

}  // namespace qor::ledrin::budget_exchange
