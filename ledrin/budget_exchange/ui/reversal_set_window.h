#pragma once
// "Transfert des mandats et recettes prévisionnels (Extourne)": the framework's sending template with
// the kind "EXTOURNE", its two files, the writer of the reversal set and the check that the previous
// set was received. Opened with -1 for a new set, or with a set's id to produce it again.
#include <cstdint>
#include <memory>

#include "ledrin/budget_exchange/ui/set_window_frame.h"

#include "ledrin/budget_exchange/reversal/reversal_set.h"

namespace qor::ledrin::budget_exchange {

class TfrmTransfertExtourne : public TfrmEnvoiJeuCG {
    Q_OBJECT
  public:
    TfrmTransfertExtourne(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire,
                          QWidget* parent = nullptr);
    ~TfrmTransfertExtourne() override;

    TdmTransfertExtourne& Extournes() { return *extournes_; }
    const TResultatTransfertExtourne& Resultat() const { return resultat_; }

  protected:
    int EffectuerTransfert() override;
    void InitialiserTransfert() override;
    bool DejaReceptionne(const QString& zip) override;
    bool AUnTestDeReception() const override { return true; }

  private:
    std::unique_ptr<TdmTransfertExtourne> extournes_;
    TResultatTransfertExtourne resultat_;
};

}  // namespace qor::ledrin::budget_exchange
