#pragma once
// The wizard "Réception de l'Etat Prévisionnel de la Commande Publique": the transfer folder, the
// check of the set (current and received versions, its print), then the reception.
#include <memory>

#include "framework/ui/folder_wizard.h"
#include "ledrin/budget_exchange/procurement_forecast/epcp_reception.h"

namespace qor {
class TdmReceptions;
}

namespace qor::ledrin::budget_exchange {

class TfrmAssistRecepEPCP : public TfrmAssistantDossier {
    Q_OBJECT
  public:
    explicit TfrmAssistRecepEPCP(QWidget* owner = nullptr);
    ~TfrmAssistRecepEPCP() override;

    TdmAssistRecepEPCP& DataModule() { return *dm_; }
    // "Terminer": a version that jumps over others is received only once the user confirms.
    void btTerminerClick();
    void btImprimerClick();

    QLabel* lbDossierControle;
    QLabel* lbVersionActuelle;
    QLabel* lbVersionRecue;
    QPushButton* btImprimer;
    QLabel* lbDossierFin;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    std::unique_ptr<TdmReceptions> receptions_;
    std::unique_ptr<TdmAssistRecepEPCP> dm_;
    TdmAssistRecepEPCP::Controle controle_;
};

void RegisterEpcpWindows();

}  // namespace qor::ledrin::budget_exchange
