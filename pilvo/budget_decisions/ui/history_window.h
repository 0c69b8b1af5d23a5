#pragma once
// The history of the budget modifications: the operations of the validated decisions, filtered by the
// selection combo and its value or an amount, one viewed read-only in the operation dialog, and their
// lines printed. Nothing is added, changed or deleted here.
#include <memory>

#include "framework/ui/list_window.h"
#include "pilvo/budget_decisions/decision_history.h"

namespace qor {
class TNumberEdit;
}

namespace qor::pilvo::budget_decisions {

class TfrmVisuHistoDBM : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuHistoDBM(QWidget* parent = nullptr);
    ~TfrmVisuHistoDBM() override;
    static TfrmVisuHistoDBM* ShowCreate(const QString& titre, TFormMode mode);

    TNumberEdit* edMontant;
    TFiltreHisto Filtre() const;
    db::Query& Liste() { return liste_; }
    using Apercu = std::function<void(report::Report&)>;
    void SetApercu(Apercu a) { apercu_ = std::move(a); }

    void View() override;
    void Print() override;
    void RefreshData() override;
    void RafraichirListe();

  protected:
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmHistoDBM> histo_;
    db::Query liste_;
    Apercu apercu_;
    bool remplissage_ = false;
    void remplirValeurs();
};

// The opener of "ActionDBMHisto".
void RegisterHistoryWindow();

}  // namespace qor::pilvo::budget_decisions
