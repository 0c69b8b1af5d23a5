#pragma once
// "Inventaire des approvisionnements": the class-3 reference accounts of the establishment with their
// justification state; "Justifier" opens the lines of one account (justified outside the system by a
// global value, or here by quantity and unit value), "Editer" prints the statement, for a handover
// (origin 0) or as an ordinary document (origin 1). No SQL here: TdmInventaireAPPRO reads and writes.
#include <QAction>
#include <QLineEdit>
#include <QRadioButton>
#include <functional>
#include <memory>
#include <vector>

#include "framework/ui/detail_window.h"
#include "framework/ui/list_window.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/text_rows_dataset.h"
#include "framework/ui/typed_string_grid.h"
#include "ledrin/closing/handover/supplies_inventory.h"

namespace qor::ledrin::handover {

class TfrmDetailJustifInventaire;
class TfrmDetailLigneJustifInventaire;

class TfrmVisuInventaireAPPRO : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuInventaireAPPRO(QWidget* parent = nullptr);
    ~TfrmVisuInventaireAPPRO() override;

    static TfrmVisuInventaireAPPRO* ShowCreate(const QString& caption, TFormMode mode, int origine);

    void SetOrigine(int origine) { origine_ = origine; }
    int Origine() const { return origine_; }
    void RefreshData() override;
    void Modify() override;
    void View() override;
    void Print() override;

    TdmInventaireAPPRO& Module() { return *dm_; }
    const std::vector<CompteInventaire>& Comptes() const { return comptes_; }
    int NombreLignes() const { return static_cast<int>(comptes_.size()); }
    // The account of the current row (none when the list is empty).
    const CompteInventaire* CompteCourant() const;

    QAction* ActionJustifier;
    QLineEdit* edEtablissement;
    // How the dialogs run (tests drive them without a modal loop) and the preview of the statement.
    std::function<int(QDialog&)> executeur;
    ledger::TApercu apercu;

  protected:
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmInventaireAPPRO> dm_;
    std::vector<CompteInventaire> comptes_;
    TLignesTexte lignes_;
    int origine_ = 1;
    void ouvrir(TFormAcces mode);
};

class TfrmDetailJustifInventaire : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    TfrmDetailJustifInventaire(TdmInventaireAPPRO& dm, const CompteInventaire& compte, QWidget* owner = nullptr);

    void initialiser() override;
    void initialiserGrille();
    bool ControlerEcran() override;
    void Modifier() override;
    void Valider() override;
    void AppliquerFormAcces() override;

    void ActionAjouterExecute();
    void ActionModifierExecute();
    void ActionSupprimerExecute();

    std::vector<TLignesJustif>& Lignes() { return lignes_; }
    const CompteInventaire& Compte() const { return compte_; }
    // The list position of the grid's selected row, -1 when none.
    int PositionSelectionnee() const;

    QLineEdit *edNumero, *edLibelle, *edTotal;
    TVeskStringGrid* sgLignes;
    QAction *ActionAjouter, *ActionModifier, *ActionSupprimer;
    std::function<int(QDialog&)> executeur;

  private:
    TdmInventaireAPPRO& dm_;
    CompteInventaire compte_;
    std::vector<TLignesJustif> lignes_;
    void recharger();
};

class TfrmDetailLigneJustifInventaire : public TfrmCModeleDetailAppliquer {
    Q_OBJECT
  public:
    // `mode` 0 add, 1 modify (the calling dialog's selected line).
    TfrmDetailLigneJustifInventaire(TfrmDetailJustifInventaire& appelant, int mode, QWidget* owner = nullptr);

    void initialiser() override;
    void ActiverControles() override;
    bool ControlerEcran() override;
    void Ajouter() override;
    void Modifier() override;
    void rgJustifClick();
    void CalculerValeurTotale();
    bool Appliquer() override;

    QLineEdit *edNumero, *edLibelle, *edDesignation, *edObservations, *edUnite;
    QRadioButton *rbHorsQor, *rbDansQor;
    TNumberEdit *edValeurGlobale, *edQuantite, *edValeurUnitaire, *edValeurTotale;

  private:
    TfrmDetailJustifInventaire& appelant_;
    int mode_;
    int position_ = -1;
};

}  // namespace qor::ledrin::handover
