#pragma once
// "Recettes sur Ordres de recettes d'extourne": the definitive revenues on reversal revenue orders
// not yet on a revenue order, by budget line or debtor, sorted by number, imputation or debtor; the
// list printed; an entry entered, changed, shown or deleted through its dialog.
#include <functional>
#include <memory>

#include "framework/ui/list_window.h"
#include "pilvo/shell/reversal_records.h"
#include "pilvo/transfers/reversals/reversal_revenue.h"

namespace qor::pilvo::reversals {

class TfrmVisuRecettesExtourne : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuRecettesExtourne(QWidget* parent = nullptr);
    TfrmVisuRecettesExtourne(TdmMain& dm, const SessionContext& contexte, TRestrictions restrictions,
                             QWidget* parent = nullptr);
    ~TfrmVisuRecettesExtourne() override;

    static void Ouvrir(const QString& caption, TFormMode mode);
    TdmRecExtourne& Module() { return *dm_; }
    // Tests: where the print goes instead of the preview, and what opens the entry dialog.
    void SetApercu(std::function<void(report::Report&)> a) { apercu_ = std::move(a); }
    using Detail = std::function<int(int, std::int64_t, std::int64_t&, const qor::pilvo::LigneListe&)>;
    void SetDetail(Detail d) { detail_ = std::move(d); }

    void RefreshData() override;
    void Add() override;
    void Modify() override;
    void View() override;
    void Delete() override;
    void Print() override;

  protected:
    void dsGrilleVisuDataChange() override;

  private:
    TdmMain& main_;
    SessionContext contexte_;
    TRestrictions restrictions_;
    std::unique_ptr<TdmRecExtourne> dm_;
    std::function<void(report::Report&)> apercu_;
    Detail detail_;
    std::int64_t aMontrer_ = -1;

    void initialiser();
    void changementSelection();
    void presenterColonnes();
    bool vide() const;
    qor::pilvo::LigneListe ligneCourante() const;
    void ouvrirDetail(int mode);
};

}  // namespace qor::pilvo::reversals
