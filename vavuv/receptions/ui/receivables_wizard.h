#pragma once
// The wizard "Réception des créances": the folder of the set (proposed in a shared base), the check of
// the set and of the cash office, the print of what is about to be received, then the replacement;
// the last page tells whether it was made.
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <memory>

#include "framework/ui/wizard_window.h"
#include "vavuv/receptions/receivables_reception.h"

namespace qor::vavuv::receptions {

class TfrmAssistantReceptionCreances : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    explicit TfrmAssistantReceptionCreances(QWidget* owner = nullptr);
    ~TfrmAssistantReceptionCreances() override;

    TdmAssistantReceptionCreances& DataModule() { return *dm_; }
    void btParcourirClick();
    void btImprimerClick();

    QLineEdit* edDossierReception = nullptr;
    QPushButton* btParcourir = nullptr;
    QPushButton* btImprimer = nullptr;
    QLabel* lbResultat = nullptr;
    // The completion bar at the bottom of the last page while the receivables are replaced.
    QProgressBar* pbAvancement = nullptr;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    std::unique_ptr<TdmAssistantReceptionCreances> dm_;
};

// The opener of "Réception des créances" (refused, with its message, to an advances-only cash office).
void RegisterReceivablesReception();

}  // namespace qor::vavuv::receptions
