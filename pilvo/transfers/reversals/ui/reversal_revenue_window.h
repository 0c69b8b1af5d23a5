#pragma once
// "Recettes sur Ordres de recettes d'extourne": the definitive revenues on reversal revenue orders
// not yet on a revenue order, by budget line or debtor, sorted by number, imputation or debtor; the
// list printed; an entry entered, changed, shown or deleted through its dialog.
#include <functional>
#include <memory>

#include "pilvo/transfers/reversals/ui/reversal_list_window.h"
#include "pilvo/transfers/reversals/reversal_revenue.h"

namespace qor::pilvo::reversals {

class TfrmVisuRecettesExtourne : public TfrmListeSurExtourne {
    Q_OBJECT
  public:
    explicit TfrmVisuRecettesExtourne(QWidget* parent = nullptr);
    TfrmVisuRecettesExtourne(TdmMain& dm, const SessionContext& contexte, TRestrictions restrictions,
                             QWidget* parent = nullptr);
    ~TfrmVisuRecettesExtourne() override;

    static void Ouvrir(const QString& caption, TFormMode mode);
    TdmRecExtourne& Module() { return *dm_; }

    void Add() override;
    void Modify() override;
    void View() override;
    void Delete() override;
    void Print() override;

  protected:
    db::Query* liste() const override;
    void lire() override;
    qor::pilvo::LigneListe ligneCourante() const override;

  private:
    std::unique_ptr<TdmRecExtourne> dm_;

    void initialiser();
    void changementSelection();
};

}  // namespace qor::pilvo::reversals
