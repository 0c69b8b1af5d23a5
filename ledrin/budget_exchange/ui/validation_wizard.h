#pragma once
// The validation wizard of the waiting entries: the print offered first, the cash-office slips
// whose payment reconstitutes the cashier's advance, then the run under the establishment's flag
// and the reminders its result calls for.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <memory>
#include <vector>

#include "framework/ui/wizard_window.h"
#include "ledrin/budget_exchange/entries/entries_validation.h"

namespace qor::ledrin::budget_exchange {

class TfrmAssistValidationEcritureAuto : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    explicit TfrmAssistValidationEcritureAuto(QWidget* owner = nullptr);
    ~TfrmAssistValidationEcritureAuto() override;

    TdmValidationEcritureAuto& DataModule() { return *dm_; }
    bool Succes() const { return succes_; }
    void btImprimerClick();
    // Toggles the current row's "Reconstitution" between "Oui" and "Non".
    void BasculerReconstitution();

    // Page 1
    QPushButton* btImprimer;
    // Page 2
    QLabel* lbTitreAvances;
    QTableWidget* grAvances;
    QAction* ActionModifier;
    // Page 3
    QLabel* lbResultat;
    QPlainTextEdit* MemoRecepEnc;
    QPlainTextEdit* MemoTransfertTessaly;
    QPlainTextEdit* MemoExtourne;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int) override { return true; }
    void Executer() override;

  private:
    std::unique_ptr<TdmValidationEcritureAuto> dm_;
    std::vector<TdmValidationEcritureAuto::AvanceRegisseur> avances_;
    bool succes_ = true;
    bool fait_ = false;

    void chargerAvances();
};

}  // namespace qor::ledrin::budget_exchange
