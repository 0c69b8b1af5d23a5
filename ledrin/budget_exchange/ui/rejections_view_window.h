#pragma once
// "Rejets": the accountant's rejections ready to go back to the budget program, as a tree of the
// pending ones and the REJET sets sent (each with its kinds) on the left and the rejections of the
// selected node on the right; sends the pending rejections or a set again, prints a node's list.
#include <cstdint>
#include <memory>

#include "ledrin/budget_exchange/rejections/rejections_view.h"
#include "ledrin/budget_exchange/ui/set_tree_window.h"

class QTreeWidgetItem;

namespace qor::ledrin::budget_exchange {

class TfrmVisuRejet : public TfrmArbreJeux {
    Q_OBJECT
  public:
    enum TNiveau { Racine = NiveauRacine, Transfert = NiveauJeu, Groupe = NiveauSousNoeud };

    TfrmVisuRejet(TdmMain& dm, const SessionContext& session, int niveauAcces, QWidget* parent = nullptr);
    ~TfrmVisuRejet() override;

    // The one window of the class, shown when open, else created; null without access or on failure.
    static TfrmVisuRejet* ShowCreate(int niveauAcces);

    void ConstruireArbre(std::int64_t transfert = -1, const QString& code = QString(), bool racine = false);
    void Actualiser() override;
    void Transferer() override;
    void Imprimer() override;

  private:
    std::unique_ptr<TdmVisuRejet> dm_;

    void selectionner(QTreeWidgetItem* item) override;
};

// Opens the window from ActionEcrAutoRejets.
void RegisterRejectionWindows();

}  // namespace qor::ledrin::budget_exchange
