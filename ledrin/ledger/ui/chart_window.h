#pragma once
// The chart of accounts window "Plan comptable" and its two account dialogs. While the nomenclature
// is free it edits the reference plan (add, modify, delete, validate); once validated it shows the
// establishment's accounts, which are subdivided and given their liaison accounts.
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "framework/ui/list_window.h"

namespace qor::ledrin::ledger {

class TdmPlanComptable;

class TfrmVisuPlanComptable : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuPlanComptable(QWidget* parent = nullptr);
    ~TfrmVisuPlanComptable() override;

    bool ModeValide() const { return valide_; }
    TdmPlanComptable& DataModule() { return *dm_; }

    void AppliquerModeNomenclature();
    // Re-reads the list and comes back to the reference account `id` (-1: the current row's).
    void Rafraichir(std::int64_t id);
    void VisuModif(int mode);

    void Add() override { VisuModif(0); }
    void Modify() override { VisuModif(1); }
    void View() override { VisuModif(2); }
    void Delete() override;
    void Print() override;
    void RefreshData() override;
    void ActionValiderExecute();
    void ActionSubdiviserExecute();
    void ActionAffecterExecute();
    void ActionVisualiserCompteValideExecute();

    QAction* ActionValider;
    QAction* ActionSubdiviser;
    QAction* ActionAffecter;
    QAction* ActionVisualiserCompteValide;

    // The template's add button stays off the tool bar in both modes; "Ajouter" stays in the menus.
    QList<QAction*> ToolBarActions() const override;

  protected:
    void dsGrilleVisuDataChange() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::unique_ptr<TdmPlanComptable> dm_;
    bool valide_ = false;
    bool remplissage_ = false;
    QAction* separateurValider_;

    void remplirSecondeSelection();
};

// The reference account dialog of the free plan: mode 0 create, 1 modify, 2 view.
class TfrmDetailCompte : public QDialog {
    Q_OBJECT
  public:
    // On the chart window's data module.
    explicit TfrmDetailCompte(TdmPlanComptable& dm, QWidget* parent = nullptr);
    // Modal result; `id` receives the reference account written (modes 0 and 1).
    static int ShowCreateModal(TdmPlanComptable& dm, int mode, std::int64_t* id = nullptr);

    // Prepares the dialog; false when it is not to be shown.
    bool Preparer(int mode);
    void btOKClick();
    std::int64_t Identifiant() const { return id_; }

    QLineEdit* edNumero;
    QLineEdit* edLibelle;
    QPushButton* btOK;
    QPushButton* btAnnuler;

  private:
    TdmPlanComptable& dm_;
    int mode_ = 0;
    std::int64_t id_ = -1;
};

// The read-only view of an account of the validated plan, with its uses.
class TfrmDetailCompteValide : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmDetailCompteValide(TdmPlanComptable& dm, QWidget* parent = nullptr);
    static int ShowCreateModal(TdmPlanComptable& dm);
    bool ChargerInfosCompte();

    QLineEdit* edNumero;
    QLineEdit* edLibelle;
    QCheckBox *cbPaiement, *cbLiaison, *cbOrdrePaiement;
    QCheckBox *cbCreance, *cbEncaissementOrdre, *cbEncaissement, *cbRegie;

  private:
    TdmPlanComptable& dm_;
};

}  // namespace qor::ledrin::ledger
