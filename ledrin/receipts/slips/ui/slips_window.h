#pragma once
// "Bordereaux": one tab per kind of slip whose parameters are set, the tree of the kind's runs by
// establishment (or agency), the receipts of the node chosen and their total; "Editer" runs the
// waiting receipts of a node through the edition wizard, "Rééditer" prints an earlier run again.
// No SQL here: TdmBordereaux reads and numbers.
#include <QAction>
#include <QStandardItemModel>
#include <memory>
#include <optional>

#include "framework/ui/tree_list_window.h"
#include "framework/ui/wizard_window.h"
#include "ledrin/receipts/slips/cheque_slips.h"

class QLabel;
class QPushButton;

namespace qor::ledrin::slips {

class TfrmVisuBordereaux : public TfrmModeleVisuArbreAOnglet {
    Q_OBJECT
  public:
    explicit TfrmVisuBordereaux(QWidget* parent = nullptr);
    ~TfrmVisuBordereaux() override;

    TdmBordereaux& Module() { return *dm_; }
    // The kinds whose tab shows, and the current one.
    QStringList TypesVisibles() const;
    QString TypeCourant() const { return type_; }
    void ChoisirType(const QString& type);
    // Selects the node: an establishment's "En attente" (`edition` null) or one of its runs.
    bool ChoisirNoeud(const QString& etablissementId, const std::optional<QDateTime>& edition);
    int LignesDetail() const { return modele_->rowCount(); }

    // One run of the selected "En attente" node: numbered in a transaction of its own, then shown
    // in the preview; true when the slips were printed, the run then held until `TerminerEdition`.
    // Not printed, the run is rolled back.
    bool EditerBordereaux();
    void TerminerEdition();
    void AbandonnerEdition();
    bool EditionEnCours() const { return run_ != nullptr; }
    // "Editer": the access level, the deposit account, then the wizard; "Rééditer": the run of the
    // selected edition node printed again.
    void ActionEditerExecute();
    void ActionReEditerExecute();
    // Rebuilds the tree on the same tab and node.
    void ActionActualiserExecute() override;

    QAction* ActionEditer;
    QAction* ActionReEditer;
    QList<QAction*> ToolBarActions() const override;

  protected:
    void RefreshData();
    void tvMaitreChange(QTreeWidgetItem* node) override;

  private:
    std::unique_ptr<TdmBordereaux> dm_;
    std::unique_ptr<EditionBordereaux> run_;
    QStandardItemModel* modele_;
    QString type_;
    std::vector<QWidget*> onglets_;
    bool imprimer(const QString& etablissementId, const QDateTime& edition, bool premiere);
    void ongletChange(int index);
    struct Noeud {
        QString etablissementId;
        std::optional<QDateTime> edition;
        int niveau = 0;
    };
    Noeud noeud(QTreeWidgetItem* item) const;
};

// The edition wizard: "Editer" numbers and prints; "Terminer" commits the printed run; going back
// or closing discards it.
class TfrmAssistEditBordereaux : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    TfrmAssistEditBordereaux(TfrmVisuBordereaux& fenetre, QWidget* owner = nullptr);
    ~TfrmAssistEditBordereaux() override;
    QPushButton* btEditer;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int) override { return true; }
    void Executer() override;

  private:
    TfrmVisuBordereaux& fenetre_;
};

void RegisterSlipWindows();

}  // namespace qor::ledrin::slips
