#pragma once
// "Transfert des approvisionements anticipés": the framework's sending template with the kind "APPRO",
// its four or five files and the writer of the anticipated supply orders. The set is unnumbered and
// no previous set is waited for.
#include <cstdint>
#include <memory>

#include "framework/ui/transfer_window.h"
#include "pilvo/supply_orders/anticipated_orders.h"

namespace qor::pilvo::transfers {

class TfrmTransfertAppro : public TfrmModeleTransfertCB_CG {
    Q_OBJECT
  public:
    TfrmTransfertAppro(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire,
                       QWidget* parent = nullptr);
    ~TfrmTransfertAppro() override;

  protected:
    int EffectuerTransfert() override;
    void InitialiserTransfert() override;
    bool ControlerTransfertsPrecedents() override { return true; }
    void ProposerDossier() override;

  private:
    std::unique_ptr<supply_orders::TdmApprovisionnementsAnticipes> appro_;
};

// Opens the sending window for a new set; sending writes, so only with read-write access (mrCancel
// otherwise).
int OuvrirTransfertAppro(bool lectureEcriture, QWidget* parent = nullptr);

}  // namespace qor::pilvo::transfers
