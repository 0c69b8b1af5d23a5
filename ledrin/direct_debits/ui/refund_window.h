#pragma once
// "Historique des remboursements" (TfrmVisuHistoRemboursement): the refunds of the adjustment runs of
// the exercise by establishment and settlement date, with the sums of a level or the refunds of a due
// date and their total. It only reads. No SQL here.
#include <QStandardItemModel>
#include <memory>

#include "framework/ui/tree_list_window.h"
#include "ledrin/direct_debits/history/refund_history.h"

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

  protected:
    void RefreshData() override;
    void tvMaitreChange(QTreeWidgetItem* node) override;

  private:
    std::unique_ptr<history::TdmVisuHistoRemboursements> dm_;
    QStandardItemModel* modele_;
    const history::TNoeudRembst* noeud(QTreeWidgetItem* item) const;
};

}  // namespace qor::ledrin::direct_debits::ui
