#pragma once
// "Réception des approvisionnements anticipés": the welcome, the transfer folder (the previous
// exercise's standard folder proposed), the list of the orders to receive (printed before the
// reception may go on, "oui" or "non" as each order is admissible), Terminer, and the end.
#include <memory>

#include "framework/ui/folder_wizard.h"
#include "pilvo/supply_orders/anticipated_orders.h"

namespace qor {
class TdmReceptions;
}
namespace qor::report {
class Report;
}

namespace qor::pilvo::supply_orders {

class TfrmAssistRecepApproAnt : public TfrmAssistantDossier {
    Q_OBJECT
  public:
    explicit TfrmAssistRecepApproAnt(QWidget* owner = nullptr);
    ~TfrmAssistRecepApproAnt() override;

    TdmAssistRecepApproAnt& DataModule() { return *dm_; }
    const TdmAssistRecepApproAnt::Controle& Controle() const { return controle_; }
    const TdmAssistRecepApproAnt::Resultat& Resultat() const { return resultat_; }
    void btVisualiserClick();
    // The list of the orders to receive, as "&Editer" prints it.
    std::unique_ptr<report::Report> CreerEtat() const;

    QPushButton* btVisualiser;
    QLabel* lbMarches;
    QLabel* lbSeriesPleines;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    std::unique_ptr<TdmReceptions> receptions_;
    std::unique_ptr<TdmAssistRecepApproAnt> dm_;
    TdmAssistRecepApproAnt::Controle controle_;
    TdmAssistRecepApproAnt::Resultat resultat_;
    bool imprime_ = false;
    QList<QLabel*> dossiers_;
};

void RegisterAnticipatedReceptionWindow();

}  // namespace qor::pilvo::supply_orders
