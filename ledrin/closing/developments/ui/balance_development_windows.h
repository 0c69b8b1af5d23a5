#pragma once
// The windows of the balance developments: the list of the accounts to develop (tabs "Saisie" and
// "Document"), the development dialog of one account and its line dialog, and the dialog that asks
// the first page number of a statement. The list owns the data module; the dialogs work through it
// and keep no transaction open while the user types (each save reads the development again).
#include <functional>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <memory>
#include <vector>

#include "framework/ui/detail_window.h"
#include "framework/ui/list_window_tabbed.h"
#include "framework/ui/text_rows_dataset.h"
#include "ledrin/closing/developments/balance_developments.h"

namespace qor {
class TNombreCurrency;
}

namespace qor::ledrin::developments {

class TfrmVisuEtatDevSoldeCompte : public TfrmModeleVisuAOnglet {
    Q_OBJECT
  public:
    explicit TfrmVisuEtatDevSoldeCompte(QWidget* parent = nullptr);
    ~TfrmVisuEtatDevSoldeCompte() override;

    // Opens the list for `origine` (1 the other documents, 0 the handover) with the access `mode`.
    static void ShowCreate(const QString& caption, TFormMode mode, int origine);
    void SetOrigine(int origine);

    TdmEtatDevSoldeCompte& DataModule() { return *dm_; }
    const std::vector<CompteDev>& Comptes() const { return comptes_; }
    const CompteDev* CompteCourant() const;
    bool Ecriture() const { return FormMode() == fmModifyOnly || FormMode() == fmReadWrite; }
    // The list read again on `id` (the current row when below 2).
    void RafraichirSur(std::int64_t id);
    // The id of the row after `id`; -1 at the end.
    std::int64_t Suivant(std::int64_t id) const;

    // The operations, public for the program and its tests.
    void Modify() override;  // "Développer..."
    void View() override;    // "Visualiser"
    void Print() override;   // "Editer..."
    void EditerTout();       // "Editer tout..."
    void Transferer();       // "&Transférer..." (previous exercise's base, other documents)
    void Receptionner();     // "&Réceptionner..." (current exercise's base, before any development)
    bool PeutTransferer();
    bool PeutReceptionner();
    void RefreshData(int page) override;
    void OngletChange(int page) override;

    QAction* ActionEditerTout;
    QAction* ActionTransferer;
    QAction* ActionReceptionner;
    QLabel* lbEtablissement;

  protected:
    void Add() override {}
    void Delete() override {}
    void Preview() override {}
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmEtatDevSoldeCompte> dm_;
    TLignesTexte lignes_;
    std::vector<CompteDev> comptes_;
    bool aucunDeveloppement_ = false;
    QMenu* menu_ = nullptr;
    int page() const { return pcVisuOnglet->currentIndex(); }
};

class TfrmDetailDevSoldeCompte : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    TfrmDetailDevSoldeCompte(TfrmVisuEtatDevSoldeCompte& liste, QWidget* owner = nullptr);
    // Modification (fmModification) or view (fmVisualisation) of the list's current account.
    static int ShowCreateModal(TfrmVisuEtatDevSoldeCompte& liste, TFormAcces mode);

    void initialiser() override;
    bool ControlerEcran() override;
    void Modifier() override;
    void AppliquerFormAcces() override;
    // The lines as the dialog holds them (deleted ones marked 1 until the save).
    std::vector<TOperationDev>& Lignes() { return lignes_; }
    void RemplirGrille();
    void AjouterLigne();
    void ModifierLigne();
    // The current line, in view only.
    void VisualiserLigne();
    void SupprimerLigne();
    // Saves, then goes on with the next account of the list (closes after the last).
    void Suivant();

    QLabel *lbCompte, *lbSoldeJustifier, *lbSoldeDetails, *lbReprise;
    QTableWidget* grille;
    QPushButton *btAjouter, *btModifier, *btSupprimer, *btVisualiser, *btSuivant;

  private:
    TfrmVisuEtatDevSoldeCompte& liste_;
    CompteDev compte_;
    std::vector<TOperationDev> lues_, lignes_;
    bool enregistre_ = false;
    int ligneCourante() const;
};

class TfrmDetailLigneDevSoldeCompte : public TfrmCModeleDetailAppliquer {
    Q_OBJECT
  public:
    TfrmDetailLigneDevSoldeCompte(int anneeExercice, QWidget* owner = nullptr);
    // Creation (fmAjout: `ligne` appended when valid) or modification of `ligne`; true when changed.
    // In creation each line validated by "Appliquer" goes to `applique`, the dialog staying open.
    static bool Saisir(QWidget* owner, TFormAcces mode, int anneeExercice, TOperationDev& ligne,
                       const std::function<void(const TOperationDev&)>& applique = {});

    void ChargerLigne(const TOperationDev& ligne);
    bool ControlerEcran() override;
    TOperationDev Valeur(const TOperationDev& avant) const;

    QLineEdit *edExercice, *edNumero, *edDetail;
    TNombreCurrency *edDebit, *edCredit;

  protected:
    bool Appliquer() override;

  private:
    int annee_;
    std::function<void(const TOperationDev&)> applique_;
};

class TfrmEditionEtatDevSoldeCompte : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    explicit TfrmEditionEtatDevSoldeCompte(QWidget* owner = nullptr);
    // The account about to be printed, shown read-only.
    void AfficherCompte(const QString& numero, const QString& libelle);
    QLineEdit *edNumero, *edLibelle;
    QSpinBox* seNumPage;
};

// The openers of "Etat développement de solde du compte..." in the other documents and the handover.
void RegisterBalanceDevelopmentWindows();

}  // namespace qor::ledrin::developments
