#pragma once
// The wizard "Réception du budget": the transfer folder, the check of the set (with the print of the
// services to receive), then the reception and the menus computed again.
#include <memory>

#include "framework/ui/folder_wizard.h"
#include "ledrin/budget_exchange/budget/budget_reception.h"

namespace qor {
class TdmReceptions;
}

namespace qor::ledrin::budget_exchange {

class TfrmAssistRecepBudget : public TfrmAssistantDossier {
    Q_OBJECT
  public:
    explicit TfrmAssistRecepBudget(QWidget* owner = nullptr);
    ~TfrmAssistRecepBudget() override;

    TdmAssistRecepBudget& DataModule() { return *dm_; }
    const TdmAssistRecepBudget::Controle& Controle() const { return controle_; }
    void btImprimerClick();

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
    TdmAssistRecepBudget::Controle controle_;
};

void RegisterBudgetReceptionWindow();

}  // namespace qor::ledrin::budget_exchange
