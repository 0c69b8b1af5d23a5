#pragma once
// The wizard "Réception de l'Etat Prévisionnel de la Commande Publique": the transfer folder, the
// check of the set (current and received versions, its print), then the reception.
#include <memory>

#include "ledrin/budget_exchange/procurement_forecast/epcp_reception.h"
#include "ledrin/budget_exchange/ui/reception_wizard_pages.h"

namespace qor::ledrin::budget_exchange {

class TfrmAssistRecepEPCP : public TfrmAssistRecepPages {
    Q_OBJECT
  public:
    explicit TfrmAssistRecepEPCP(QWidget* owner = nullptr);
    ~TfrmAssistRecepEPCP() override;

    TdmAssistRecepEPCP& DataModule() { return *dm_; }
    // "Terminer": a version that jumps over others is received only once the user confirms.
    void btTerminerClick();
    void btImprimerClick() override;

    QLabel* lbVersionActuelle;
    QLabel* lbVersionRecue;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    std::unique_ptr<TdmAssistRecepEPCP> dm_;
    TdmAssistRecepEPCP::Controle controle_;
};

void RegisterEpcpWindows();

}  // namespace qor::ledrin::budget_exchange
