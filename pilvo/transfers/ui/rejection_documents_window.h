#pragma once
// "Documents des Rejets": the receptions of the accountant's rejections as a tree (reception, then
// the kinds of rejection it holds), the rejections of the selected node in a grid, the print of a
// reception's list and the reprint of its reject slips. It changes nothing in the base.
#include <QList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/ui/child_window_host.h"
#include "pilvo/transfers/rejection_slips.h"

class QAction;
class QLabel;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace qor {
class DatasetTableModel;
}

namespace qor::pilvo::transfers {

class TfrmVisuBordereauxRejets : public MergingChildWindow {
    Q_OBJECT
  public:
    enum TNiveau { Racine = 0, Reception = 1, Origine = 2 };

    TfrmVisuBordereauxRejets(TdmMain& dm, const SessionContext& session, QWidget* parent = nullptr);
    ~TfrmVisuBordereauxRejets() override;

    // The one window of the class, shown (restored) when open, else created; null without access
    // or on failure.
    static TfrmVisuBordereauxRejets* ShowCreate(int niveauAcces);

    QList<QAction*> ToolBarActions() const override;

    // The tree read again; the node of `reception` (and kind `genre`) selected again, else the root.
    void ConstruireArbre(std::int64_t reception = -1, const QString& genre = QString());
    void Actualiser();
    void Lister();
    void ReEditer();

    QTreeWidget* tvMaitre() const { return tvMaitre_; }
    QTableView* Grille() const { return grille_; }
    QLabel* Titre() const { return titre_; }
    QAction* ActionLister() const { return actLister_; }
    QAction* ActionReEditer() const { return actReEditer_; }
    QAction* ActionActualiser() const { return actActualiser_; }

  protected:
    // The refresh message a reception posts once committed: the tree is read again.
    bool event(QEvent* e) override;

  private:
    TdmMain& main_;
    SessionContext session_;
    std::unique_ptr<TdmBordereauxRejets> dm_;
    std::unique_ptr<db::Query> detail_;
    DatasetTableModel* modele_ = nullptr;
    QTreeWidget* tvMaitre_ = nullptr;
    QTableView* grille_ = nullptr;
    QLabel* titre_ = nullptr;
    QList<QAction*> actions_;
    QAction* actLister_ = nullptr;
    QAction* actReEditer_ = nullptr;
    QAction* actActualiser_ = nullptr;

    void selectionner(QTreeWidgetItem* item);
    void montrerDetail(std::unique_ptr<db::Query> q, bool rejets);
};

}  // namespace qor::pilvo::transfers
