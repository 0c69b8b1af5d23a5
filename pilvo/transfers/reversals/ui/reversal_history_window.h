#pragma once
// "Historiques d'extourne": the tree of the establishment's reversal receptions ("Mandats" and
// "Ordres de recette" under each one that created some), the list of the selected node beside it,
// and the reprint of a reception's documents. It writes nothing to the base.
#include <QAction>
#include <QMenu>
#include <functional>
#include <memory>

#include "framework/ui/tree_list_window.h"
#include "pilvo/transfers/reversals/reversal_history.h"

namespace qor::report {
class Report;
}

namespace qor::pilvo::reversals {

class TNoeudHistoExtourne : public TreeNodeData {
  public:
    enum TNiveau { Racine, Reception, Mandats, Ordres };
    TNoeudHistoExtourne(TNiveau n, const TNoeudExtourne& v) : niveau(n), valeurs(v) {}
    TNiveau niveau;
    TNoeudExtourne valeurs;
};

class TfrmVisuHistoExtourne : public TfrmModeleArbreVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuHistoExtourne(QWidget* parent = nullptr);
    TfrmVisuHistoExtourne(TdmMain& dm, const SessionContext& contexte, QWidget* parent = nullptr);
    ~TfrmVisuHistoExtourne() override;

    static void Ouvrir(const QString& caption, TFormMode mode);
    QList<QAction*> ToolBarActions() const override;

    // The tree read again, the node standing for `cible` (its level and reception) selected, the
    // root when there is none any more.
    void ConstruireArbre(TNoeudHistoExtourne::TNiveau niveau = TNoeudHistoExtourne::Racine,
                         std::int64_t receptionId = 0);
    // "Rééditer" on a reception node: its documents previewed again.
    void ActionReEditionEExecute();
    TNoeudHistoExtourne* Noeud(QTreeWidgetItem* node) const;
    TdmHistoExtourne& Module() { return *dm_; }
    // Tests: where the documents go instead of the preview.
    void SetApercu(std::function<void(report::Report&)> a) { apercu_ = std::move(a); }

    QAction* ActionReEditionE;
    QMenu* MenuHistoriques;

  protected:
    void RefreshData() override;
    void tvMaitreChange(QTreeWidgetItem* node) override;

  private:
    TdmMain& main_;
    SessionContext contexte_;
    std::unique_ptr<TdmHistoExtourne> dm_;
    std::function<void(report::Report&)> apercu_;

    void initialiser();
    void presenter(TGenreHistoExtourne genre);
};

}  // namespace qor::pilvo::reversals
