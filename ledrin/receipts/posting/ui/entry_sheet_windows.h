#pragma once
// The entry sheets' window and its wizard. No SQL here: everything goes through the data module.
#include <QString>
#include <memory>

#include "framework/ui/tree_list_window.h"
#include "framework/ui/wizard_window.h"
#include "ledrin/receipts/posting/entry_sheets.h"

class QAction;
class QLabel;
class QPushButton;
class QStandardItemModel;

namespace qor::ledrin::posting {

class TfrmVisuEncFichesEcritures : public TfrmModeleArbreVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuEncFichesEcritures(QWidget* parent = nullptr);
    ~TfrmVisuEncFichesEcritures() override;

    TdmVisuEncFichesEcritures& Donnees() { return *dm_; }
    // Selects the node of that kind for the régie ("établissement - nom"), the sheet for kind 4.
    bool ChoisirNoeud(int type, const QString& regie, std::int64_t fiche = -1);
    int LignesDetail() const;
    QString TotalAffiche() const;
    // The checks of "Editer" in order; the warning of the first refusal shown, false then.
    bool ControlerEdition();
    // Prints the lines bound last; true when the printing completed.
    bool Imprimer();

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
    std::unique_ptr<TdmVisuEncFichesEcritures> dm_;
    QStandardItemModel* modele_;
    int typeMemorise_ = 0;
    QString regieMemorisee_;
    std::int64_t ficheMemorisee_ = -1;
    const TNoeudFE* noeud(QTreeWidgetItem* item) const;
};

// Page 1 "Editer" takes the flag, prints, keeps the transaction open; "Terminer" posts and commits;
// "Précédent", the preview closed unprinted or leaving the wizard roll back and free the flag.
class TfrmAssistValidFichesEcritures : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    TfrmAssistValidFichesEcritures(TfrmVisuEncFichesEcritures& fenetre, QWidget* owner = nullptr);
    ~TfrmAssistValidFichesEcritures() override;
    QPushButton* btEditerFE;
    QLabel* stMessage;
    QLabel* Label3;
    QLabel* stInfoTP;
    bool FlagPose() const { return fenetre_.Donnees().FlagPose(); }
    bool TransactionOuverte() const { return fenetre_.Donnees().EditionTenue(); }
    void btEditerFEClick();
    void Quitter();

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int) override { return true; }
    void Executer() override;

  private:
    TfrmVisuEncFichesEcritures& fenetre_;
    void libererFlag();
};

// Opens the window on its action.
void RegisterEntrySheetWindows();

}  // namespace qor::ledrin::posting
