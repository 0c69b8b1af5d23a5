#pragma once
// "Transfert des Encaissements Externes" (TfrmVisuEncaissementsTransfert): the tree of the
// establishments with their pending node and their past transfers, the detail of the node chosen
// with its total; "Transférer" runs the wizard on a level-2 node (a past transfer after question
// 261), "Imprimer" prints the node's list. No SQL here.
#include <QAction>
#include <QStandardItemModel>
#include <memory>

#include "framework/ui/tree_list_window.h"
#include "ledrin/receipts/external/receipts_transfer.h"

namespace qor::ledrin::external {

class TfrmVisuEncaissementsTransfert : public TfrmModeleArbreVisu {
    Q_OBJECT
public:
    explicit TfrmVisuEncaissementsTransfert(QWidget* parent = nullptr);
    ~TfrmVisuEncaissementsTransfert() override;

    QAction* ActionTransferer;
    QAction* ActionImprimer;
    QList<QAction*> ToolBarActions() const override;
    int LignesDetail() const { return modele_->rowCount(); }
    // Rebuilds the tree and selects the node of that level, transfer and establishment (the root
    // when it is gone).
    void RefreshData(int niveau, std::int64_t transfertId, const QString& etablissementId);
    void ActionTransfererExecute();
    void ActionImprimerExecute();

protected:
    void RefreshData() override;
    void tvMaitreChange(QTreeWidgetItem* node) override;

private:
    std::unique_ptr<TdmEncaissementsTransfert> dm_;
    QStandardItemModel* modele_;
};

void RegisterExternalReceiptsWindows();

}  // namespace qor::ledrin::external
