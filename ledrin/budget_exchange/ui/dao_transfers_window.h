#pragma once
// "Transfert des dépenses avant ordonnancement": the tree of the DAO waiting and of the sets sent
// (each with its miscellaneous and petty expenses), the list of the node chosen, and the sending or
// redo of a set through the sending window.
#include <QChar>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/form_modes.h"
#include "framework/ui/child_window_host.h"
#include "ledrin/budget_exchange/dao/dao_set.h"

class QAction;
class QLabel;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qor::ledrin::budget_exchange {

class TfrmVisuTransfertDAO : public MergingChildWindow {
    Q_OBJECT
  public:
    explicit TfrmVisuTransfertDAO(QWidget* parent = nullptr, TFormMode mode = fmReadOnly);
    ~TfrmVisuTransfertDAO() override;
    static TfrmVisuTransfertDAO* ShowCreate(const QString& caption, TFormMode mode);
    QList<QAction*> ToolBarActions() const override;

    // Rebuilds the tree and selects the node of this set (-1 the waiting node) and kind ('T' the
    // set's own node), or the root (-2).
    void ConstruireArbreTransferts(std::int64_t transfertId = -2, QChar genre = QLatin1Char('T'));
    void Selectionner(QTreeWidgetItem* item);
    void ActionTransfererExecute();
    // The list shown, under the node's print title.
    void Print();

    QTreeWidget* Arbre;
    QTableWidget* Liste;
    QLabel* lbTitre;
    QAction* ActionActualiser;
    QAction* ActionTransferer;
    QAction* ActionImprimer;

  private:
    std::unique_ptr<TdmTransfertDAO> dm_;
    TFormMode mode_;
    int niveau_ = 0;  // 0 root, 1 waiting or a set, 2 a kind
    std::int64_t transfert_ = -2;
    QChar genre_ = QLatin1Char('T');
    std::vector<TLigneDAO> lignes_;
    QString titreEtat_;
};

// The openers of the DAO windows of the general-accounting menu.
void RegisterDAOWindows();

}  // namespace qor::ledrin::budget_exchange
