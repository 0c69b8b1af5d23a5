#pragma once
// "Transfert des écritures automatiques": the sets sent to general accounting and the documents
// waiting to be sent, as a tree of sets and families on the left and the documents of the selected
// node on the right; sends the pending documents, produces a past set again and prints a node.
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/ui/child_window_host.h"
#include "pilvo/transfers/entries_set.h"

class QAction;
class QLabel;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class QToolBar;

namespace qor {
class DatasetTableModel;
}

namespace qor::pilvo::transfers {

class TfrmVisuTransfertEcritures : public MergingChildWindow {
    Q_OBJECT
  public:
    // The kinds of node of the tree.
    enum TNiveau { Racine = 0, Transfert = 1, Famille = 2 };

    TfrmVisuTransfertEcritures(TdmMain& dm, const SessionContext& session, int niveauAcces,
                               QWidget* parent = nullptr);
    ~TfrmVisuTransfertEcritures() override;

    // The one window of the class, shown (restored) when open, else created; null on failure.
    static TfrmVisuTransfertEcritures* ShowCreate(int niveauAcces);

    QList<QAction*> ToolBarActions() const override;

    // The tree, rebuilt from the base; the node of `transfert` (and family `famille`) selected again.
    void ConstruireArbreTransferts(std::int64_t transfert = -1, const QString& famille = QString(),
                                   bool racine = false);
    void Actualiser();
    void Transferer();
    void Imprimer();

    QTreeWidget* tvMaitre() const { return tvMaitre_; }
    QTableView* Grille() const { return grille_; }
    QLabel* Titre() const { return titre_; }
    QAction* ActionActualiser() const { return actActualiser_; }
    QAction* ActionTransferer() const { return actTransferer_; }
    QAction* ActionImprimer() const { return actImprimer_; }
    TdmTransfertEcritures& Module() { return *dm_; }
    // Tests: the sending window's opener (ShowCreateModal by default) and the print's output.
    void SetOuvrirEnvoi(std::function<int(std::int64_t)> f) { ouvrirEnvoi_ = std::move(f); }
    void SetImpression(
        std::function<void(TdmTransfertEcritures&, std::int64_t, const QString&, const QString&)> f) {
        impression_ = std::move(f);
    }

  private:
    TdmMain& main_;
    SessionContext session_;
    int niveauAcces_;
    std::unique_ptr<TdmTransfertEcritures> dm_;
    std::unique_ptr<db::Query> detail_;
    DatasetTableModel* modele_ = nullptr;
    QTreeWidget* tvMaitre_ = nullptr;
    QTableView* grille_ = nullptr;
    QLabel* titre_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QToolBar* barre_ = nullptr;
    QList<QAction*> actions_;
    QAction* actActualiser_ = nullptr;
    QAction* actTransferer_ = nullptr;
    QAction* actImprimer_ = nullptr;
    std::function<int(std::int64_t)> ouvrirEnvoi_;
    std::function<void(TdmTransfertEcritures&, std::int64_t, const QString&, const QString&)> impression_;

    void selectionner(QTreeWidgetItem* item);
    void montrerDetail(std::unique_ptr<db::Query> q, bool ecritures);
};

}  // namespace qor::pilvo::transfers
