#pragma once
// "Transfert des rejets": the framework's sending template with the kind "REJET", its three files,
// the writer of the rejections set and the check that the previous set was received. Opened with -1
// for a new set, or with a set's id to produce it again under its own number (reprise).
#include <cstdint>
#include <memory>

#include "ledrin/budget_exchange/ui/set_window_frame.h"

#include "ledrin/budget_exchange/rejections/rejections_set.h"

namespace qor::ledrin::budget_exchange {

class TfrmTransfertRejet : public TfrmEnvoiJeuCG {
    Q_OBJECT
  public:
    TfrmTransfertRejet(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire,
                       QWidget* parent = nullptr);
    ~TfrmTransfertRejet() override;

    TdmTransfertRejet& Rejets() { return *rejets_; }
    // The outcome of the last sending (tests, and the rejections window's refresh).
    const TResultatTransfertRejet& Resultat() const { return resultat_; }

  protected:
    int EffectuerTransfert() override;
    void InitialiserTransfert() override;
    bool DejaReceptionne(const QString& zip) override;
    bool AUnTestDeReception() const override { return true; }

  private:
    std::unique_ptr<TdmTransfertRejet> rejets_;
    TResultatTransfertRejet resultat_;
};

}  // namespace qor::ledrin::budget_exchange
