#pragma once
// "Transfert" of the entries set: the framework's sending template with the kind "ECRIT", its eight
// files, the writer of Pilvo's data module and the check that the previous set was received. Opened
// with -1 for a new set, or with a set's id to produce it again (reprise).
#include <cstdint>
#include <memory>

#include "framework/ui/transfer_window.h"
#include "pilvo/transfers/entries_set.h"

namespace qor::pilvo::transfers {

class TfrmTransfertEcritures : public TfrmModeleTransfertCB_CG {
    Q_OBJECT
  public:
    TfrmTransfertEcritures(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire,
                           QWidget* parent = nullptr);
    ~TfrmTransfertEcritures() override;

    TdmTransfertEcritures& Ecritures() { return *ecritures_; }
    // The outcome of the last sending (tests, and the list window's refresh).
    const TResultatTransfert& Resultat() const { return resultat_; }

  protected:
    int EffectuerTransfert() override;
    void InitialiserTransfert() override;
    bool DejaReceptionne(const QString& zip) override;
    bool AUnTestDeReception() const override { return true; }

  private:
    std::unique_ptr<TdmTransfertEcritures> ecritures_;
    TResultatTransfert resultat_;
};

}  // namespace qor::pilvo::transfers
