#pragma once
// "Mandats et ordres de recettes prévisionnels (Extourne)": the provisional items waiting for the
// reversal set and the EXTOURNE sets sent, as a tree (each node with its kinds) on the left and the
// items of the selected node on the right; sends the waiting items or a set again (read-write access
// only), prints a node's list.
#include <cstdint>
#include <memory>

#include "ledrin/budget_exchange/reversal/provisional_items.h"
#include "ledrin/budget_exchange/ui/set_tree_window.h"

class QTreeWidgetItem;

namespace qor::report {
class Report;
}

namespace qor::ledrin::budget_exchange {

class TfrmVisuTransfertExtourne : public TfrmArbreJeux {
    Q_OBJECT
  public:
    enum TNiveau { Racine = NiveauRacine, Transfert = NiveauJeu, Genre = NiveauSousNoeud };

    TfrmVisuTransfertExtourne(TdmMain& dm, const SessionContext& session, int niveauAcces, QWidget* parent = nullptr);
    ~TfrmVisuTransfertExtourne() override;

    // The one window of the class, shown when open, else created; null without access or on failure.
    static TfrmVisuTransfertExtourne* ShowCreate(int niveauAcces);

    // Rebuilds the tree and selects: the root for -2, else the set `transfert` (and its kind `code`
    // unless it is a single blank), the root when nothing matches.
    void RafraichirArbre(std::int64_t transfert, const QString& code);
    void Actualiser() override;
    void Transferer() override;
    void Imprimer() override;
    // The printed list of the selected node (tests read it without a preview).
    std::unique_ptr<report::Report> EtatSelection();

  private:
    std::unique_ptr<TdmVisuTransfertExtourne> dm_;

    void selectionner(QTreeWidgetItem* item) override;
};

// Opens the window from ActionTransfertExtourne.
void RegisterProvisionalItemsWindow();

}  // namespace qor::ledrin::budget_exchange
