#pragma once
// "Situation des disponibilités": every account of the cash office that moved, its cumulative debit
// and credit and its debit or credit balance; only "Imprimer" and "Actualiser" are offered, the print
// grouping the accounts by class.
#include <memory>

#include "framework/ui/list_window.h"
#include "vavuv/expenses/situations.h"

namespace qor::vavuv {

class TfrmVisuSituationDispo : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuSituationDispo(QWidget* parent = nullptr);
    ~TfrmVisuSituationDispo() override;

    void RefreshData() override;
    void Print() override;
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<expenses::TdmSituationDispo> dm_;
};

}  // namespace qor::vavuv
