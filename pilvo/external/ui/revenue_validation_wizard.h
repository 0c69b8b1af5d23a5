#pragma once
// "Validation des recettes externes": one reception wholly admitted validated per run. The first
// page refuses to go on while an invoice's excess over a reversal order must be recomputed, or when
// no reception is ready; "Terminer" validates and the last page tells the outcome.
#include <QLabel>
#include <memory>

#include "framework/ui/wizard_window.h"
#include "pilvo/external/revenues/revenue_validation.h"

namespace qor::pilvo::external {

class TfrmAssistValidRecExternes : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    explicit TfrmAssistValidRecExternes(QWidget* owner = nullptr);
    ~TfrmAssistValidRecExternes() override;

    TdmAssistValidRecExternes& DataModule() { return *dm_; }

    QLabel* lbReussie;
    QLabel* lbEchec;
    QLabel* lbLigne;  // "Pensez à éditer ..." or why nothing was validated

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    std::unique_ptr<TdmAssistValidRecExternes> dm_;
    int resultat_ = -1;  // 1 validated, 0 nothing to validate
};

}  // namespace qor::pilvo::external
