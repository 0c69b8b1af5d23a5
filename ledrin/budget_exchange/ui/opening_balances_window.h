#pragma once
// The window "Reprise des bilans d’entrée": the folder of the balance set, then the recovery of the
// opening entries (TdmTransfertRBE). The sending template's window with its own OK: the set is
// received, not sent.
#include <memory>

#include "framework/ui/transfer_window.h"
#include "ledrin/budget_exchange/opening_balances/opening_balances.h"

namespace qor::ledrin::budget_exchange {

class TfrmTransfertRBE : public TfrmModeleTransfertCB_CG {
    Q_OBJECT
  public:
    TfrmTransfertRBE(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire = -1,
                     QWidget* parent = nullptr);
    ~TfrmTransfertRBE() override;

    // The OK button: the whole recovery; the window closes on success and stays open otherwise.
    void btOKRBEClick();
    TdmTransfertRBE& DataModule() { return *dm_; }

  protected:
    int EffectuerTransfert() override { return -1; }
    void InitialiserTransfert() override;
    void ProposerDossier() override;

  private:
    std::unique_ptr<TdmTransfertRBE> dm_;
};

// Opens the window from the action of the recovery; the main window's actions are computed again
// when it closes (a recovery done disables its own action).
void RegisterOpeningBalancesWindow();

}  // namespace qor::ledrin::budget_exchange
