#pragma once
// "Transfert du budget": the framework's sending template with the kind "BUDGET", its three or four
// files and the writer of the budget set. The set is unnumbered, so no previous set is waited for.
#include <cstdint>
#include <memory>

#include "framework/ui/transfer_window.h"
#include "pilvo/transfers/budget_set.h"

namespace qor::pilvo::transfers {

class TfrmTransfertBudget : public TfrmModeleTransfertCB_CG {
    Q_OBJECT
  public:
    // The window works over `module`, created by its opener beforehand: a window without its module
    // is never shown.
    TfrmTransfertBudget(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire,
                        QWidget* parent, std::unique_ptr<TdmTransfertBudget> module);
    ~TfrmTransfertBudget() override;

    TdmTransfertBudget& Budget() { return *budget_; }

  protected:
    int EffectuerTransfert() override;
    void InitialiserTransfert() override;
    bool ControlerTransfertsPrecedents() override { return true; }
    void ProposerDossier() override;

  private:
    std::unique_ptr<TdmTransfertBudget> budget_;
};

// Creates the module, then the window, and shows it modally; when the module cannot be created the
// failure is logged and no window opens (mrCancel).
int OuvrirTransfertBudget(QWidget* parent = nullptr);

}  // namespace qor::pilvo::transfers
