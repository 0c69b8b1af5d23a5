#pragma once
// "Transfert des mémoires": the invoices-for-services sets sent and the documents waiting for the
// next one, as a tree of sets with their invoices and corrections on the left and the documents of
// the selected node on the right; sends the waiting documents, writes a past set again and prints
// the list of a node. Sending needs read-write access; reading and printing any access.
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/ui/child_window_host.h"
#include "pilvo/transfers/memoires_set.h"

class QAction;
class QLabel;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class QToolBar;

namespace qor {
class DatasetTableModel;
}

namespace qor::report {
class Report;
}

namespace qor::pilvo::transfers {

class TfrmVisuTransfertMemoires : public MergingChildWindow {
    Q_OBJECT
  public:
    enum TNiveau { Racine = 0, Transfert = 1, Origine = 2 };

    // `niveauAcces`: 3 read-write (sending allowed), 1 read-only.
    TfrmVisuTransfertMemoires(TdmMain& dm, const SessionContext& session, int niveauAcces, QWidget* parent = nullptr);
    ~TfrmVisuTransfertMemoires() override;

    static TfrmVisuTransfertMemoires* ShowCreate(int niveauAcces);

    QList<QAction*> ToolBarActions() const override;

    // The tree read again; the node of `transfert` (and origin `origine`) selected again, the root
    // when it is gone or when `transfert` is -2.
    void RafraichirArbre(std::int64_t transfert, const QString& origine = QString());
    void Actualiser();
    void Transferer();
    void Imprimer();
    // The print of the selected node (null on the root).
    std::unique_ptr<report::Report> CreerEtat();

    QTreeWidget* tvMaitre() const { return tvMaitre_; }
    QTableView* Grille() const { return grille_; }
    QLabel* Titre() const { return titre_; }
    QAction* ActionTransferer() const { return actTransferer_; }
    QAction* ActionImprimer() const { return actImprimer_; }
    TdmTransfertMemoires& Module() { return *dm_; }
    // Tests: the sending window's opener (ShowCreateModal by default).
    void SetOuvrirEnvoi(std::function<int(std::int64_t)> f) { ouvrirEnvoi_ = std::move(f); }

  private:
    TdmMain& main_;
    SessionContext session_;
    int niveauAcces_;
    std::unique_ptr<TdmTransfertMemoires> dm_;
    std::unique_ptr<db::Query> detail_;
    DatasetTableModel* modele_ = nullptr;
    QTreeWidget* tvMaitre_ = nullptr;
    QTableView* grille_ = nullptr;
    QLabel* titre_ = nullptr;
    QToolBar* barre_ = nullptr;
    QList<QAction*> actions_;
    QAction* actActualiser_ = nullptr;
    QAction* actTransferer_ = nullptr;
    QAction* actImprimer_ = nullptr;
    std::function<int(std::int64_t)> ouvrirEnvoi_;

    void selectionner(QTreeWidgetItem* item);
};

}  // namespace qor::pilvo::transfers
