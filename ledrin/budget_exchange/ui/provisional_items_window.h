#pragma once
// "Mandats et ordres de recettes prévisionnels (Extourne)": the provisional items waiting for the
// reversal set and the EXTOURNE sets sent, as a tree (each node with its kinds) on the left and the
// items of the selected node on the right; sends the waiting items or a set again (read-write access
// only), prints a node's list.
#include <QList>
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/ui/child_window_host.h"
#include "ledrin/budget_exchange/reversal/provisional_items.h"

class QAction;
class QLabel;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class QToolBar;

namespace qor {
class DatasetTableModel;
namespace report {
class Report;
}
}  // namespace qor

namespace qor::ledrin::budget_exchange {

class TfrmVisuTransfertExtourne : public MergingChildWindow {
    Q_OBJECT
  public:
    enum TNiveau { Racine = 0, Transfert = 1, Genre = 2 };

    TfrmVisuTransfertExtourne(TdmMain& dm, const SessionContext& session, int niveauAcces, QWidget* parent = nullptr);
    ~TfrmVisuTransfertExtourne() override;

    // The one window of the class, shown when open, else created; null without access or on failure.
    static TfrmVisuTransfertExtourne* ShowCreate(int niveauAcces);
    QList<QAction*> ToolBarActions() const override;

    // Rebuilds the tree and selects: the root for -2, else the set `transfert` (and its kind `code`
    // unless it is a single blank), the root when nothing matches.
    void RafraichirArbre(std::int64_t transfert, const QString& code);
    void Actualiser();
    void Transferer();
    void Imprimer();
    // The printed list of the selected node (tests read it without a preview).
    std::unique_ptr<report::Report> EtatSelection();

    QTreeWidget* tvMaitre() const { return tvMaitre_; }
    QTableView* DBGrilleDetail() const { return grille_; }
    QLabel* pnTitreDetail() const { return titre_; }
    QAction* ActionLister() const { return actLister_; }
    QAction* ActionTransfert() const { return actTransfert_; }
    QAction* ActionActualiser() const { return actActualiser_; }
    // Tests: the sending window's opener (its modal window by default).
    void SetOuvrirEnvoi(std::function<int(std::int64_t)> f) { ouvrirEnvoi_ = std::move(f); }

  protected:
    bool event(QEvent* e) override;

  private:
    TdmMain& main_;
    SessionContext session_;
    int niveauAcces_;
    std::unique_ptr<TdmVisuTransfertExtourne> dm_;
    DatasetTableModel* modele_ = nullptr;
    QTreeWidget* tvMaitre_ = nullptr;
    QTableView* grille_ = nullptr;
    QLabel* titre_ = nullptr;
    QToolBar* barre_ = nullptr;
    QList<QAction*> actions_;
    QAction* actLister_ = nullptr;
    QAction* actTransfert_ = nullptr;
    QAction* actActualiser_ = nullptr;
    std::function<int(std::int64_t)> ouvrirEnvoi_;

    void selectionner(QTreeWidgetItem* item);
    bool peutTransferer() const { return niveauAcces_ == 3; }
};

// Opens the window from ActionTransfertExtourne.
void RegisterProvisionalItemsWindow();

}  // namespace qor::ledrin::budget_exchange
