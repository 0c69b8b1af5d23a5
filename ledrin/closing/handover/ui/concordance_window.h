#pragma once
// "Etat de concordance Budget Principal / Budget(s) annexe(s)": the mirror accounts of the main budget
// and of its annexes side by side with their balances; "Editer" prints the statement, only when every
// pair agrees and the access allows it. No SQL here: TdmConcordance reads.
#include <QLineEdit>
#include <memory>

#include "framework/ui/list_window.h"
#include "framework/ui/typed_string_grid.h"
#include "ledrin/closing/handover/concordance.h"

namespace qor::ledrin::handover {

class TfrmVisuConcordance : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuConcordance(QWidget* parent = nullptr);
    ~TfrmVisuConcordance() override;

    static TfrmVisuConcordance* ShowCreate(const QString& caption, TFormMode mode);

    void RefreshData() override;
    void Print() override;
    bool Concordant() const { return concordant_; }

    QLineEdit* edEtablissement;
    TVeskStringGrid* sgVisu;
    // The preview of the statement (tests replace it).
    ledger::TApercu apercu;

  protected:
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmConcordance> dm_;
    bool concordant_ = false;
};

}  // namespace qor::ledrin::handover
