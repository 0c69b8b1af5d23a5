#pragma once
// The settlements: per establishment owning a deposit account, "en attente" and its settlements;
// the count and total of the node's payments; "Effectuer le règlement" runs the settlement wizard
// on the pending node (a new settlement) or redoes a settlement.
#include <QAction>
#include <QLabel>
#include <QStandardItemModel>
#include <memory>

#include "framework/ui/tree_list_window.h"
#include "ledrin/settlement/payment_validation.h"
#include "ledrin/settlement/settlement_reports.h"
#include "ledrin/settlement/settlements.h"

namespace qor::ledrin::settlement {

class TObjetNoeudReglement : public TreeNodeData {
  public:
    TObjetNoeudReglement(const QString& etab, int dernier, const TNoeudReglement& r, bool etablissement)
        : etablissementId(etab), dernierNumero(dernier), reglement(r), niveauEtablissement(etablissement) {}
    QString etablissementId;
    int dernierNumero;
    TNoeudReglement reglement;
    bool niveauEtablissement;
};

class TfrmVisuReglement : public TfrmModeleArbreVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuReglement(QWidget* parent = nullptr);
    ~TfrmVisuReglement() override;
    static void ShowCreate(const QString& caption, TFormMode mode);

    TdmReglement& Module() { return *dm_; }
    // Rebuilds the tree and selects the establishment's node, or its settlement's (-1 "en attente").
    void Rafraichir(const QString& etablissement = QString(), std::int64_t reglement = -2);
    void ActionEffectuerReglementExecute();
    QList<QAction*> ToolBarActions() const override;

    void ActionImprimerExecute();
    QStandardItemModel* Grille() const { return grille_; }

    QAction* ActionImprimer;
    QAction* ActionEffectuerReglement;
    // Under the detail: the validated payments no settlement can pay yet, and what they miss.
    QLabel* lbEcartes;
    // What the wizard's documents print through (the screen preview unless a test puts its own).
    TApercuDocuments apercu;

  protected:
    void RefreshData() override;
    void tvMaitreChange(QTreeWidgetItem* node) override;

  private:
    std::unique_ptr<TdmReglement> dm_;
    QStandardItemModel* grille_;
    std::vector<TLigneDetailReglement> lignes_;  // the rows of the selected settlement's node
    TObjetNoeudReglement* objet(QTreeWidgetItem* n) const;
};

}  // namespace qor::ledrin::settlement
