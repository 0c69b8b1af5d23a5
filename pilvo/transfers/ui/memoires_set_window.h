#pragma once
// "Transfert des mémoires": the framework's sending template with the kind "MEMOIRE", its three files,
// the writer of the invoices-for-services set and the check that the previous set was received.
// Opened with -1 for a new set, or with a set's id to write it again (reprise).
#include <cstdint>
#include <memory>

#include "framework/ui/transfer_window.h"
#include "pilvo/transfers/memoires_set.h"

namespace qor::pilvo::transfers {

class TfrmTransfertMemoires : public TfrmModeleTransfertCB_CG {
    Q_OBJECT
  public:
    TfrmTransfertMemoires(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire,
                          QWidget* parent = nullptr);
    ~TfrmTransfertMemoires() override;

    TdmTransfertMemoires& Memoires() { return *memoires_; }
    const TResultatTransfertMemoires& Resultat() const { return resultat_; }

  protected:
    int EffectuerTransfert() override;
    void InitialiserTransfert() override;
    bool DejaReceptionne(const QString& zip) override;
    bool AUnTestDeReception() const override { return true; }
    void ProposerDossier() override;

  private:
    std::unique_ptr<TdmTransfertMemoires> memoires_;
    TResultatTransfertMemoires resultat_;
};

}  // namespace qor::pilvo::transfers
