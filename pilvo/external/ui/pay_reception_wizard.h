#pragma once
// "Réception des liquidations externes": the folder of the payroll application's files and its checks,
// the view of the records to receive, the reception on "Terminer" and its outcome.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "framework/ui/folder_wizard.h"
#include "pilvo/external/payroll/pay_reception.h"

namespace qor::pilvo::external {

class TfrmAssistRecepLiqExt : public TfrmAssistantDossier {
    Q_OBJECT
  public:
    explicit TfrmAssistRecepLiqExt(QWidget* owner = nullptr);
    ~TfrmAssistRecepLiqExt() override;

    TdmAssistRecepLiqExt& DataModule() { return *dm_; }
    void btVisualiserClick();

    // Page 1: the folder. Pages 2 and 3: the folder, read-only
    QLineEdit* edRepertoire2;
    QPushButton* btVisualiser;
    QLineEdit* edRepertoire3;
    QLabel* lbTerminee;
    QLabel* pnDepassement;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    std::unique_ptr<TdmAssistRecepLiqExt> dm_;
};

// The openers of the external documents' actions.
void RegisterExternalWindows();

}  // namespace qor::pilvo::external
