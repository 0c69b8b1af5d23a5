#pragma once
// "Transfert des DAO": the framework's sending template with the kind "DAOCG", its two files, the
// writer of the DAO set and the check that the previous set was received. Opened with -1 for a new
// set, or with a set's id to produce it again under its own number (reprise).
#include <cstdint>
#include <memory>

#include "ledrin/budget_exchange/ui/set_window_frame.h"

#include "ledrin/budget_exchange/dao/dao_set.h"

namespace qor::ledrin::budget_exchange {

class TfrmTransfertDAO : public TfrmEnvoiJeuCG {
    Q_OBJECT
  public:
    TfrmTransfertDAO(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire,
                     QWidget* parent = nullptr);
    ~TfrmTransfertDAO() override;

    TdmTransfertDAO& DAO() { return *dao_; }
    // The outcome of the last sending (tests, and the transfers window's refresh).
    const TResultatTransfertDAO& Resultat() const { return resultat_; }

  protected:
    int EffectuerTransfert() override;
    void InitialiserTransfert() override;
    bool DejaReceptionne(const QString& zip) override;
    bool AUnTestDeReception() const override { return true; }

  private:
    std::unique_ptr<TdmTransfertDAO> dao_;
    TResultatTransfertDAO resultat_;
};

}  // namespace qor::ledrin::budget_exchange
