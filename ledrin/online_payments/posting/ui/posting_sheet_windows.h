#pragma once
// "Fiches d'encaissement des télépaiements": the tree of the online-payment posting sheets with the
// lines still waiting for one, a node's sheets or lines and their total; "Editer" on a pending node
// runs the wizard that prints the sheets of the establishment and its annexes and posts them,
// "Rééditer" prints a sheet of a past run again. No SQL here: TdmVisuFichesEcrituresTP reads and
// writes.
#include <QAction>
#include <QStandardItemModel>
#include <functional>
#include <memory>

#include "framework/ui/tree_list_window.h"
#include "framework/ui/wizard_window.h"
#include "ledrin/online_payments/posting/posting_sheets.h"

class QLabel;
class QPushButton;

namespace qor::report {
class Report;
}

namespace qor::ledrin::online_posting {

class TfrmVisuFichesEcrituresTP : public TfrmModeleArbreVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuFichesEcrituresTP(QWidget* parent = nullptr);
    ~TfrmVisuFichesEcrituresTP() override;

    TdmVisuFichesEcrituresTP& Module() { return *dm_; }
    // Selects the first node of that caption under the establishment's branch (empty: anywhere).
    bool ChoisirNoeud(const QString& libelle, const QString& etablissement = {});
    int LignesDetail() const { return modele_->rowCount(); }
    QString EtablissementCourant() const { return etablissement_; }

    // The wizard's run: flags taken, sheets written and printed; true when printed, the run then
    // held until `TerminerEdition`. Refused or not printed, nothing stays.
    bool EditerFiches();
    void TerminerEdition();
    void AbandonnerEdition();
    bool EditionEnCours() const { return edition_ != nullptr; }

    void ActionEditerExecute();
    void ActionReediterExecute();
    void ActionActualiserExecute() override;

    QAction* ActionEditer;
    QAction* ActionReediter;
    QList<QAction*> ToolBarActions() const override;
    // The preview of a print (tests replace it); true when printed to the end.
    std::function<bool(report::Report&)> apercu;
    // The wizard runs through it (tests work the wizard there).
    std::function<void(class TfrmAssistValidFichesEcrituresTP&)> executerAssistant;

  protected:
    void RefreshData() override;
    void tvMaitreChange(QTreeWidgetItem* node) override;

  private:
    std::unique_ptr<TdmVisuFichesEcrituresTP> dm_;
    std::unique_ptr<EditionFETP> edition_;
    QStandardItemModel* modele_;
    QString etablissement_;
    const TNoeudFE* noeud(QTreeWidgetItem* item) const;
    bool imprimer(const std::vector<TEditionFE>& items);
    void choisir(const TNoeudFE& ancien);
};

// Page 0 the next session date, page 1 "Editer", page 2 "Terminer", page 3 the outcome.
class TfrmAssistValidFichesEcrituresTP : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    TfrmAssistValidFichesEcrituresTP(TfrmVisuFichesEcrituresTP& fenetre, QWidget* owner = nullptr);
    ~TfrmAssistValidFichesEcrituresTP() override;

    QPushButton* btEditerFETP;
    QLabel* lbResultat;
    void btEditerFETPClick();
    void Terminer() { Executer(); }

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int) override { return true; }
    void Executer() override;

  private:
    TfrmVisuFichesEcrituresTP& fenetre_;
};

void RegisterPostingSheetWindows();

}  // namespace qor::ledrin::online_posting
