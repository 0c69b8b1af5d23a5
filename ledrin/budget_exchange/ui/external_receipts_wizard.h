#pragma once
// The wizard "Transfert vers TESSALY": the folder the files go to, the accompanying list that must be
// printed (it opens the transfer's transaction), then the transfer and its report.
#include <cstdint>
#include <memory>

#include "framework/ui/folder_wizard.h"
#include "ledrin/budget_exchange/external_receipts/external_receipts_transfer.h"

namespace qor::ledrin::budget_exchange {

class TfrmAssistTransfertTessaly : public TfrmAssistantDossier {
    Q_OBJECT
  public:
    // `transfertId` -1 for a new transfer, else the transfer to write again.
    TfrmAssistTransfertTessaly(QWidget* owner, std::int64_t transfertId = -1);
    ~TfrmAssistTransfertTessaly() override;
    static int ShowCreateModal(const QString& caption, std::int64_t transfertId);

    TdmTessalyTransfert& DataModule() { return *dm_; }
    // "Editer": the selection in a new transaction and its print; "Suivant" only once printed.
    void btEditerClick();
    // The print preview; true when the list was printed (tests replace it).
    std::function<bool(report::Report&)> imprimer;

    QPushButton* btEditer;
    QLabel* lbCompteRendu;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    std::unique_ptr<TdmTessalyTransfert> dm_;
    std::int64_t transfertId_;
    bool imprime_ = false;
    bool reussi_ = false;
};

}  // namespace qor::ledrin::budget_exchange
