#pragma once
// "Liquidations sur mandat d'extourne": the definitive liquidations of reversal mandates not yet
// mandated, by budget line, supplier or invoice number, sorted by number, imputation or supplier;
// the list printed (after the print choice of an establishment on the procurement nomenclature); a
// liquidation entered, changed or shown in its dialog; a liquidation deleted after confirmation, in the save loop (a liquidation
// another user deleted or mandated meanwhile is told, nothing is changed).
#include <QLineEdit>
#include <memory>

#include "framework/ui/list_window.h"
#include "pilvo/shell/reversal_records.h"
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
    // Tests: what opens the entry dialog (mode, id, out new id, list row) instead of the modal one.
    using Detail = std::function<int(int, std::int64_t, std::int64_t&, const qor::pilvo::LigneListe&)>;
    void SetDetail(Detail d) { detail_ = std::move(d); }
    // Tests: the print choice of an establishment on the procurement nomenclature (-1 cancels).
    void SetChoixImpression(std::function<int()> c) { choixImpression_ = std::move(c); }

    QLineEdit* edRecherche;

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
    std::unique_ptr<TdmLiqExtourne> dm_;
    std::function<void(report::Report&)> apercu_;
    Detail detail_;
    std::function<int()> choixImpression_;
    bool epcp_ = false;
    std::int64_t aMontrer_ = -1;

    void initialiser();
    void changementSelection();
    void presenterColonnes();
    bool vide() const;
    qor::pilvo::LigneListe ligneCourante() const;
    void ouvrirDetail(int mode);
};

}  // namespace qor::pilvo::reversals
