#pragma once
// "Transfert des recettes externes": the tree of the RECEXT sets (the set awaiting transfer, then the
// former transfers, highest number first), the detail of the node chosen (one row per convention or
// amendment), "Transférer..." (a new set from "En attente", the redo of a former transfer after a
// question) and "&Imprimer..." (the list of the node's set). The sending window TfrmTransfertRecExt
// is the framework's sending template with the kind "RECEXT" and its three dBase files. No SQL here.
#include <QAction>
#include <QStandardItemModel>
#include <functional>
#include <memory>

#include "framework/ui/transfer_window.h"
#include "framework/ui/tree_list_window.h"
#include "pilvo/external/recext/recext_transfer.h"

namespace qor::report {
class Report;
}

namespace qor::pilvo::external {

class TfrmTransfertRecExt : public TfrmModeleTransfertCB_CG {
    Q_OBJECT
  public:
    TfrmTransfertRecExt(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire,
                        QWidget* parent = nullptr);
    ~TfrmTransfertRecExt() override;

  protected:
    int EffectuerTransfert() override;
    void InitialiserTransfert() override;
    // The reception of the previous RECEXT set is not asked for.
    bool ControlerTransfertsPrecedents() override { return true; }

  private:
    std::unique_ptr<TdmVisuTransfertRecExt> dm_;
};

class TfrmVisuTransfertRecExt : public TfrmModeleArbreVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuTransfertRecExt(QWidget* parent = nullptr);
    ~TfrmVisuTransfertRecExt() override;

    static void Ouvrir(const QString& caption, TFormMode mode);

    QAction* ActionTransferer;
    QAction* ActionImprimer;
    QList<QAction*> ToolBarActions() const override;
    QStandardItemModel* Detail() const { return modele_; }
    TdmVisuTransfertRecExt& Module() { return *dm_; }

    // Rebuilds the tree; selects "En attente" (genre 0 or 1) or the transfer of that number ("En
    // attente" when it is gone).
    void Actualiser(int genre, int numero);
    void ActionTransfererExecute();
    void ActionImprimerExecute();
    // Tests: where the print goes instead of the preview.
    void SetApercu(std::function<void(report::Report&)> a) { apercu_ = std::move(a); }

  protected:
    void RefreshData() override;
    void tvMaitreChange(QTreeWidgetItem* node) override;

  private:
    std::unique_ptr<TdmVisuTransfertRecExt> dm_;
    QStandardItemModel* modele_;
    std::function<void(report::Report&)> apercu_;
    const TNoeudTRF* noeudCourant() const;
};

}  // namespace qor::pilvo::external
