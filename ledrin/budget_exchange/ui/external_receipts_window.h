#pragma once
// The window "Transfert du résultat de la validation vers Tessaly": the tree of the receipts waiting
// and of the transfers made (each with its accepted and refused receipts), the list of the node
// chosen with its total, its print, and the transfer or redo through the wizard.
#include <QChar>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/form_modes.h"
#include "framework/ui/child_window_host.h"
#include "ledrin/budget_exchange/external_receipts/external_receipts_transfer.h"

class QAction;
class QLabel;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qor::ledrin::budget_exchange {

class TfrmVisuTransfertTessaly : public MergingChildWindow {
    Q_OBJECT
  public:
    explicit TfrmVisuTransfertTessaly(QWidget* parent = nullptr, TFormMode mode = fmReadOnly);
    ~TfrmVisuTransfertTessaly() override;
    static TfrmVisuTransfertTessaly* ShowCreate(const QString& caption, TFormMode mode);
    QList<QAction*> ToolBarActions() const override;

    // Rebuilds the tree and selects the node of this transfer and kind ('T' the transfer's own node),
    // or the root.
    void ConstruireArbreTransferts(std::int64_t transfertId = -2, QChar genre = QLatin1Char('T'));
    void Selectionner(QTreeWidgetItem* item);
    void ActionTransfererExecute();
    void ActionImprimerExecute();

    QTreeWidget* Arbre;
    QTableWidget* Liste;
    QLabel* lbTitre;
    QLabel* lbTotal;
    QAction* ActionActualiser;
    QAction* ActionTransferer;
    QAction* ActionImprimer;

  private:
    static std::unique_ptr<TdmTessalyTransfert> CreerDataModule();

    std::unique_ptr<TdmTessalyTransfert> dm_;
    TFormMode mode_;
    // The node chosen: level 0 root, 1 waiting or a transfer, 2 a kind.
    int niveau_ = 0;
    std::int64_t transfert_ = -1;
    QChar genre_ = QLatin1Char('T');
};

void RegisterExternalReceiptsWindow();

}  // namespace qor::ledrin::budget_exchange
