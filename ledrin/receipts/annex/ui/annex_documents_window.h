#pragma once
// "Documents des états annexes" (TfrmVisuEtatsAnnexesDocs): the tree of the establishments with
// their "En attente" and "Edité " nodes, the lines of the node chosen with their total; "Editer" prints
// a new statement from a waiting node, "Rééditer" one again from a printed node, both through the
// print dialog. No SQL here.
#include <QAction>
#include <QStandardItemModel>
#include <memory>

#include "framework/ui/tree_list_window.h"
#include "ledrin/receipts/annex/annex_statements.h"

namespace qor::ledrin::annex {

class TfrmVisuEtatsAnnexesDocs : public TfrmModeleArbreVisu {
    Q_OBJECT
public:
    explicit TfrmVisuEtatsAnnexesDocs(QWidget* parent = nullptr);
    ~TfrmVisuEtatsAnnexesDocs() override;

    QAction* ActionEditer;
    QAction* ActionReEditer;
    QList<QAction*> ToolBarActions() const override;
    int LignesDetail() const { return modele_->rowCount(); }
    // Selects the node of that level, establishment and kind (1 "En attente"); the root otherwise.
    bool ChoisirNoeud(int niveau, const QString& etablissementId, int genre);
    void ActionEditerExecute();
    void ActionReEditerExecute();

protected:
    void RefreshData() override;
    void ActionActualiserExecute() override;
    void tvMaitreChange(QTreeWidgetItem* node) override;
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<TdmEtatsAnnexesDocs> dm_;
    QStandardItemModel* modele_;
    QString etablissement_;
    void imprimer(bool attente);
};

void RegisterAnnexWindows();

}  // namespace qor::ledrin::annex
