#pragma once
// "Liquidations sur mandat d'extourne": the definitive liquidations of reversal mandates not yet
// mandated, by budget line, supplier or invoice number, sorted by number, imputation or supplier;
// the list printed; a liquidation deleted after confirmation, in the save loop (a liquidation
// another user deleted or mandated meanwhile is told, nothing is changed).
#include <QLineEdit>
#include <memory>

#include "framework/ui/list_window.h"
#include "pilvo/transfers/reversals/reversal_liquidation.h"

namespace qor::pilvo::reversals {

class TfrmVisuLiqExtourne : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuLiqExtourne(QWidget* parent = nullptr);
    TfrmVisuLiqExtourne(TdmMain& dm, const SessionContext& contexte, TRestrictions restrictions,
                        QWidget* parent = nullptr);
    ~TfrmVisuLiqExtourne() override;

    static void Ouvrir(const QString& caption, TFormMode mode);
    TdmLiqExtourne& Module() { return *dm_; }
    // Tests: where the list print goes instead of the preview.
    void SetApercu(std::function<void(report::Report&)> a) { apercu_ = std::move(a); }

    QLineEdit* edRecherche;

    void RefreshData() override;
    void Delete() override;
    void Print() override;

  protected:
    void dsGrilleVisuDataChange() override;

  private:
    TdmMain& main_;
    SessionContext contexte_;
    TRestrictions restrictions_;
    std::unique_ptr<TdmLiqExtourne> dm_;
    std::function<void(report::Report&)> apercu_;
    std::int64_t aMontrer_ = -1;

    void initialiser();
    void changementSelection();
    void presenterColonnes();
    bool vide() const;
};

}  // namespace qor::pilvo::reversals
