#pragma once
// The wizard "Réception du budget": the transfer folder, the check of the set (with the print of the
// services to receive), then the reception and the menus computed again.
#include <QTemporaryDir>
#include <memory>

#include "framework/ui/wizard_window.h"
#include "ledrin/budget_exchange/budget/budget_reception.h"

class QLabel;
class QLineEdit;

namespace qor {
class TdmReceptions;
}

namespace qor::ledrin::budget_exchange {

class TfrmAssistRecepBudget : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    explicit TfrmAssistRecepBudget(QWidget* owner = nullptr);
    ~TfrmAssistRecepBudget() override;

    TdmAssistRecepBudget& DataModule() { return *dm_; }
    const TdmAssistRecepBudget::Controle& Controle() const { return controle_; }
    void btImprimerClick();
    void btParcourirClick();

    QLineEdit* edDossier;
    QLabel* lbDossierControle;
    QPushButton* btImprimer;
    QLabel* lbDossierFin;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    std::unique_ptr<TdmReceptions> receptions_;
    std::unique_ptr<TdmAssistRecepBudget> dm_;
    std::unique_ptr<QTemporaryDir> travail_;
    TdmAssistRecepBudget::Controle controle_;
};

void RegisterBudgetReceptionWindow();

}  // namespace qor::ledrin::budget_exchange
