#pragma once
// "Historique des dépenses avant ordonnancement": the DAO of one kind already sent, over a period of
// validation dates, with the date of their set; and its print.
#include <QDate>
#include <memory>
#include <vector>

#include "framework/form_modes.h"
#include "framework/ui/child_window_host.h"
#include "ledrin/budget_exchange/dao/dao_history.h"

class QAction;
class QComboBox;
class QDateEdit;
class QTableWidget;

namespace qor::ledrin::budget_exchange {

class TfrmVisuHistoriqueDao : public MergingChildWindow {
    Q_OBJECT
  public:
    explicit TfrmVisuHistoriqueDao(QWidget* parent = nullptr);
    ~TfrmVisuHistoriqueDao() override;
    static TfrmVisuHistoriqueDao* ShowCreate(const QString& caption, TFormMode mode);
    QList<QAction*> ToolBarActions() const override;

    // A start after the end warns and resets both dates before listing.
    void RefreshData();
    // Changing the kind starts again from its first sent DAO up to the working date.
    void ChangerType(int index);
    void Print();
    const std::vector<TLigneHistoriqueDAO>& Lignes() const { return lignes_; }

    QComboBox* cbType;
    QDateEdit* edDebut;
    QDateEdit* edFin;
    QTableWidget* Liste;
    QAction* ActionImprimer;
    QAction* ActionActualiser;

  private:
    std::unique_ptr<TdmHistoriqueDao> dm_;
    std::vector<TLigneHistoriqueDAO> lignes_;
    void reinitialiserDates();
};

}  // namespace qor::ledrin::budget_exchange
