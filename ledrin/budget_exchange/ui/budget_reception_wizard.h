#pragma once
// The wizard "Réception du budget": the transfer folder, the check of the set (with the print of the
// services to receive), then the reception and the menus computed again.
#include <memory>

#include "ledrin/budget_exchange/budget/budget_reception.h"
#include "ledrin/budget_exchange/ui/reception_wizard_pages.h"

namespace qor::ledrin::budget_exchange {

class TfrmAssistRecepBudget : public TfrmAssistRecepPages {
    Q_OBJECT
  public:
    explicit TfrmAssistRecepBudget(QWidget* owner = nullptr);
    ~TfrmAssistRecepBudget() override;

    TdmAssistRecepBudget& DataModule() { return *dm_; }
    const TdmAssistRecepBudget::Controle& Controle() const { return controle_; }
    void btImprimerClick() override;


  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    std::unique_ptr<TdmAssistRecepBudget> dm_;
    TdmAssistRecepBudget::Controle controle_;
};

void RegisterBudgetReceptionWindow();

}  // namespace qor::ledrin::budget_exchange
