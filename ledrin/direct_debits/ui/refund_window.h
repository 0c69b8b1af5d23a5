#pragma once
// "Historique des remboursements" (TfrmVisuHistoRemboursement): the refunds of the adjustment runs of
// the exercise by establishment and settlement date, with the sums of a level or the refunds of a due
// date and their total, and their print ("&Imprimer") from an establishment or a due date. It only
// reads. No SQL here.
#include <QAction>
#include <QStandardItemModel>
#include <functional>
#include <memory>

#include "framework/ui/tree_list_window.h"
#include "ledrin/direct_debits/history/refund_history.h"
#include "platform/report/report.h"

namespace qor::ledrin::direct_debits::ui {

class TfrmVisuHistoRemboursement : public TfrmModeleArbreVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuHistoRemboursement(QWidget* parent = nullptr);
    ~TfrmVisuHistoRemboursement() override;
    // Selects the node of that text under the establishment (empty text: the establishment's node).
    bool ChoisirNoeud(const QString& etablissement, const QString& texte = QString());
    int LignesDetail() const { return modele_->rowCount(); }
    QString Cellule(int ligne, int colonne) const;
    void ActionActualiserExecute() override;
    // "&Imprimer" (Ctrl+P): the refunds of the establishment or due date chosen; never at the root.
    void ActionImprimerExecute();
    QAction* ActionImprimer;
    QList<QAction*> ToolBarActions() const override;
    // Shows a report (the maximised preview when not set); tests collect them.
    std::function<void(report::Report&)> apercu;

  protected:
    void RefreshData() override;
    void tvMaitreChange(QTreeWidgetItem* node) override;

  private:
    void largeurs(const QList<int>& l);
    std::unique_ptr<history::TdmVisuHistoRemboursements> dm_;
    QStandardItemModel* modele_;
    const history::TNoeudRembst* noeud(QTreeWidgetItem* item) const;
};

}  // namespace qor::ledrin::direct_debits::ui
