#pragma once
// "Transfert d'une habilitation de régie" (TfrmTransfertHR): the sending of one authorisation to the
// cash-office program as the HABILREG set, over the transfer window template (folder, previous sets,
// zip written before the sending commits). The standard folder of the cash office is proposed when it
// is registered in this installation, once, when the window is first shown. No SQL.
#include <memory>

#include "framework/ui/transfer_window.h"
#include "ledrin/cash_office_rights/transfer/habilreg_set.h"

namespace qor::ledrin::cash_office_rights {

class TfrmTransfertHR : public TfrmModeleTransfertCB_CG {
    Q_OBJECT
  public:
    TfrmTransfertHR(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire, QWidget* parent,
                    std::int64_t habilitationId);
    ~TfrmTransfertHR() override;
    // Sends the authorisation; the modal result.
    static int Envoyer(TdmMain& dm, const SessionContext& contexte, std::int64_t habilitationId, QWidget* parent = nullptr);

  protected:
    int EffectuerTransfert() override;
    void InitialiserTransfert() override;
    void ProposerDossier() override;

  private:
    std::int64_t habilitationId_;
    std::unique_ptr<TdmTransfertHR> dmTransfert_;
    QString etablissement_, type_;
    int numero_ = 0;
};

}  // namespace qor::ledrin::cash_office_rights
