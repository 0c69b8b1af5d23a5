#pragma once
// The documents of the recovery orders: a tree of the establishments, their waiting orders and their
// slips; "Editer" prints a new slip of the waiting orders (numbered only when the print went out),
// "Rééditer" prints a validated slip again and writes nothing, "Valider" validates a printed slip.
#include <QAction>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <functional>

#include <QLabel>

#include "framework/form_modes.h"
#include "framework/session_context.h"
#include "framework/ui/tree_list_window.h"
#include "framework/ui/wizard_window.h"
#include "ledrin/receivables/recovery/recovery_orders.h"

namespace qor::report {
class Document;
class Report;
}

namespace qor::ledrin::recovery {

// The validation of a printed slip: a first page that tells what it does, "Terminer" validates (each
// order dated, one receivable each), the last page tells it went through. A validation that dated no
// order (another user validated the slip first) stays on the first page with message 236.
class TfrmAssistRecouvRenumCreances : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    TfrmAssistRecouvRenumCreances(TdmRecouvrementDocuments& dm, std::int64_t bordereauId, QWidget* owner = nullptr);
    int Valides() const { return valides_; }

    QLabel* lbResultat;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int) override { return true; }
    void Executer() override;

  private:
    TdmRecouvrementDocuments& dm_;
    std::int64_t bordereauId_;
    int valides_ = 0;
};

// The documents window: a child window of the main window on the tree template. The tree ("Ordres et
// Bordereaux") holds the root, the establishments, their waiting orders and their slips; the detail
// grid shows the selected node's slips or orders with their total; the menu "Documents de
// recouvrement", the tree's pop-up and the tool bar hold Editer, Rééditer, Valider and Actualiser.
class TfrmVisuRecouvrementDocuments : public TfrmModeleArbreVisu {
    Q_OBJECT
  public:
    // The opener's: the program's main data module and session, the user's establishments.
    explicit TfrmVisuRecouvrementDocuments(QWidget* parent = nullptr);
    TfrmVisuRecouvrementDocuments(TdmMain& dm, const SessionContext& ctx, QStringList etablissements, TFormMode mode,
                                  QWidget* parent = nullptr);
    ~TfrmVisuRecouvrementDocuments() override;
    void RafraichirArbre();
    // The node's establishment, state and slip; state empty for the root and establishment nodes.
    NoeudDocuments NoeudCourant() const;
    bool Editer();
    bool Reediter();
    int Valider();
    // Shows the order forms and their slip (one document) and answers whether it went out; the
    // preview's printingCompleted() when not set.
    using Apercu = std::function<bool(report::Report&, const report::Document&)>;
    void SetApercu(Apercu a) { apercu_ = std::move(a); }
    TdmRecouvrementDocuments& Module() { return dm_; }
    // Runs the validation wizard (exec() when not set). Tests drive it.
    using Assistant = std::function<void(TfrmAssistRecouvRenumCreances&)>;
    void SetAssistant(Assistant a) { assistant_ = std::move(a); }
    QList<QAction*> ToolBarActions() const override;
    QStandardItemModel* Detail() const { return detail_; }
    // Editer, Rééditer, Valider and their separators shown in read-write access only.
    void AppliquerMode();

    QAction* ActionEditer;
    QAction* ActionReediter;
    QAction* ActionValider;

  protected:
    void RefreshData() override { RafraichirArbre(); }
    void tvMaitreChange(QTreeWidgetItem* node) override;

  private:
    TdmMain& main_;
    TdmRecouvrementDocuments dm_;
    Apercu apercu_;
    Assistant assistant_;
    std::vector<NoeudDocuments> noeuds_;
    QStandardItemModel* detail_;
    QList<QAction*> separateurs_;
    void actions();
    bool imprimer(const DonneesBordereau& d);
    void selectionner(const QString& etablissementId, std::int64_t bordereauId);
    void remplirDetail(QTreeWidgetItem* node);
};

void RegisterRecoveryDocumentsWindow();

}  // namespace qor::ledrin::recovery
