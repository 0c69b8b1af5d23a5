#pragma once
// "Liquidations sur mandat d'extourne": the definitive liquidations of reversal mandates not yet
// mandated, by budget line, supplier or invoice number, sorted by number, imputation or supplier;
// the list printed (after the print choice of an establishment on the procurement nomenclature); a
// liquidation entered, changed or shown in its dialog; a liquidation deleted after confirmation, in the save loop (a liquidation
// another user deleted or mandated meanwhile is told, nothing is changed).
#include <QLineEdit>
#include <memory>

#include "pilvo/transfers/reversals/ui/reversal_list_window.h"
#include "pilvo/transfers/reversals/reversal_liquidation.h"

namespace qor::pilvo::reversals {

class TfrmVisuLiqExtourne : public TfrmListeSurExtourne {
    Q_OBJECT
  public:
    explicit TfrmVisuLiqExtourne(QWidget* parent = nullptr);
    TfrmVisuLiqExtourne(TdmMain& dm, const SessionContext& contexte, TRestrictions restrictions,
                        QWidget* parent = nullptr);
    ~TfrmVisuLiqExtourne() override;

    static void Ouvrir(const QString& caption, TFormMode mode);
    TdmLiqExtourne& Module() { return *dm_; }
    // Tests: the print choice of an establishment on the procurement nomenclature (-1 cancels).
    void SetChoixImpression(std::function<int()> c) { choixImpression_ = std::move(c); }

    QLineEdit* edRecherche;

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
    std::unique_ptr<TdmLiqExtourne> dm_;
    std::function<int()> choixImpression_;
    bool epcp_ = false;

    void initialiser();
    void changementSelection();
};

}  // namespace qor::pilvo::reversals
