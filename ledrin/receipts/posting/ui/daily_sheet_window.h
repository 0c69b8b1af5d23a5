#pragma once
// "Fiches quotidiennes d'encaissement": the tree of the pending receipt lines and of the editions of
// daily sheets, the node's sheets or lines and their total; "Editer" runs the wizard that prints and
// posts every pending line of the user's establishments, "Rééditer" prints an edition again. No SQL
// here: TdmFichesQuotidiennes reads and writes.
#include <QAction>
#include <QStandardItemModel>
#include <memory>

#include "framework/ui/tree_list_window.h"
#include "framework/ui/wizard_window.h"
#include "ledrin/receipts/posting/daily_sheets.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace qor::ledrin::posting {

class TfrmVisuFichesQuotidiennes : public TfrmModeleArbreVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuFichesQuotidiennes(QWidget* parent = nullptr);
    ~TfrmVisuFichesQuotidiennes() override;

    TdmFichesQuotidiennes& Module() { return *dm_; }
    // Selects the first node of that caption; false when there is none.
    bool ChoisirNoeud(const QString& libelle);
    int LignesDetail() const { return modele_->rowCount(); }

    // The edition of the wizard: flags taken, sheets written and printed; true when the sheets were
    // printed, the edition then held until `TerminerEdition`. Refused or not printed, nothing stays.
    bool EditerFiches();
    void TerminerEdition();
    void AbandonnerEdition();
    bool EditionEnCours() const { return edition_ != nullptr; }
    // The online-payment establishments of the pending lines (read before the posting).
    std::vector<std::pair<QString, QString>> EtablissementsTelepaiement() { return dm_->EtablissementsCreanceTelepaiement(); }

    void ActionEditerExecute();
    void ActionReediterExecute();
    void ActionActualiserExecute() override;

    QAction* ActionEditer;
    QAction* ActionReediter;
    QList<QAction*> ToolBarActions() const override;

  protected:
    void RefreshData() override;
    void tvMaitreChange(QTreeWidgetItem* node) override;

  private:
    std::unique_ptr<TdmFichesQuotidiennes> dm_;
    std::unique_ptr<EditionFQE> edition_;
    QStandardItemModel* modele_;
    const TNoeudFQE* noeud(QTreeWidgetItem* item) const;
    bool imprimer(const std::vector<TEditionFQE>& items);
    void choisir(const TNoeudFQE& ancien);
};

// The wizard: page 0 the next session date, page 1 the "pour ordre" receipts not assigned (shown
// only then), page 2 "Editer", page 3 "Terminer", page 4 the outcome.
class TfrmAssistValidFicheQuotidienne : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    TfrmAssistValidFicheQuotidienne(TfrmVisuFichesQuotidiennes& fenetre, QWidget* owner = nullptr);
    ~TfrmAssistValidFicheQuotidienne() override;

    QPushButton* btEditerFQE;
    QLabel* stMessage;
    QLabel* Label3;
    QLabel* stInfoTP;
    QTableWidget* GrillVisuEtablissementTP;

    void btEditerFQEClick();

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    TfrmVisuFichesQuotidiennes& fenetre_;
    std::vector<std::pair<QString, QString>> telepaiement_;
};

void RegisterDailySheetWindows();

}  // namespace qor::ledrin::posting
