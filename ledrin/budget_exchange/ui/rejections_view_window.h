#pragma once
// "Rejets": the accountant's rejections ready to go back to the budget program, as a tree of the
// pending ones and the REJET sets sent (each with its kinds) on the left and the rejections of the
// selected node on the right; sends the pending rejections or a set again, prints a node's list.
#include <QList>
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/ui/child_window_host.h"
#include "ledrin/budget_exchange/rejections/rejections_view.h"

class QAction;
class QLabel;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class QToolBar;

namespace qor {
class DatasetTableModel;
}

namespace qor::ledrin::budget_exchange {

class TfrmVisuRejet : public MergingChildWindow {
    Q_OBJECT
  public:
    enum TNiveau { Racine = 0, Transfert = 1, Groupe = 2 };

    TfrmVisuRejet(TdmMain& dm, const SessionContext& session, int niveauAcces, QWidget* parent = nullptr);
    ~TfrmVisuRejet() override;

    // The one window of the class, shown when open, else created; null without access or on failure.
    static TfrmVisuRejet* ShowCreate(int niveauAcces);
    QList<QAction*> ToolBarActions() const override;

    void ConstruireArbre(std::int64_t transfert = -1, const QString& code = QString(), bool racine = false);
    void Actualiser();
    void Transferer();
    void Imprimer();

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
    std::unique_ptr<TdmVisuRejet> dm_;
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
};

// Opens the window from ActionEcrAutoRejets.
void RegisterRejectionWindows();

}  // namespace qor::ledrin::budget_exchange
