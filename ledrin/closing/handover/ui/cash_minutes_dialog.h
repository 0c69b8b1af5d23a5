#pragma once
// "PV de Caisse et de Portefeuille": the count of the cash note by note and coin by coin against the
// balance of the cash accounts, the active values the accountant holds, and "Editer" that prints the
// minutes once a count equal to the balance is stored. For a handover (origin 0) or as an ordinary
// document (origin 1). No SQL here: TdmPVCaisse reads and writes.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <memory>
#include <vector>

#include "framework/ui/detail_window.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/typed_string_grid.h"
#include "ledrin/closing/handover/cash_minutes.h"

namespace qor::ledrin::handover {

// One count row of the dialog: its denomination (none: the zone's reference data lacks it).
struct LigneNumeraire {
    QString suffixe;
    QChar billetPiece;
    Currency valeur;
    QLabel* libelle = nullptr;
    QLineEdit* quantite = nullptr;
    TNumberEdit* montant = nullptr;
    std::int64_t numeraireId = 0;
    bool stocke = false;
};

class TfrmVisuPVdeCaisse : public TfrmCModeleDetailEditer {
    Q_OBJECT
  public:
    explicit TfrmVisuPVdeCaisse(QWidget* owner = nullptr);
    ~TfrmVisuPVdeCaisse() override;

    static void ShowCreateModal(const QString& caption, int niveauAcces, int origine);
    // The access level and the origin fix the scope and the mode; false when the dialog cannot open
    // (a denomination without count field, said to the user).
    bool Preparer(int niveauAcces, int origine);

    void initialiser() override;
    void ActiverControles() override;
    void Valider() override;
    void CalculTotaux();
    void btEditerClick();
    void ActionAjouterExecute();
    void ActionModifierExecute();
    void ActionSupprimerExecute();
    void MajActionsValeursActives();
    void RemplirGrilleValeursActives();

    int Portee() const { return portee_; }
    int NiveauAcces() const { return niveau_; }
    TdmPVCaisse& Module() { return *dm_; }
    std::vector<TValeurActive>& Valeurs() { return valeurs_; }
    const std::vector<LigneNumeraire>& Numeraires() const { return lignes_; }
    // The count field of a suffix ("CedQte" + suffix), null when the zone has none.
    QLineEdit* Quantite(const QString& suffixe) const;
    int PositionSelectionnee() const;

    TNumberEdit *cedTotalBillets, *cedTotalPieces, *cedTotalSaisi, *cedSoldeCompte;
    TVeskStringGrid* sgValeursActives;
    QAction *ActionAjouter, *ActionModifier, *ActionSupprimer;
    // How the value dialog runs (tests drive it without a modal loop) and the preview of the minutes.
    std::function<int(QDialog&)> executeur;
    ledger::TApercu apercu;

  protected:
    bool Appliquer() override;

  private:
    std::unique_ptr<TdmPVCaisse> dm_;
    std::vector<LigneNumeraire> lignes_;
    std::vector<TValeurActive> valeurs_;
    int niveau_ = 3, origine_ = 1, portee_ = 0;
    bool chargement_ = false;
    bool ouvrable_ = true;  // false: a denomination of the zone has no count field
    bool ecriture() const { return niveau_ == 2 || niveau_ == 3; }
    void editerSelonComptes(bool comptes);
};

class TfrmDetailPVdeCaisse : public TfrmCModeleDetailAppliquer {
    Q_OBJECT
  public:
    // `mode` 0 add, 1 modify (the minutes' selected value).
    TfrmDetailPVdeCaisse(TfrmVisuPVdeCaisse& pv, int mode, QWidget* owner = nullptr);

    void initialiser() override;
    bool ControlerEcran() override;
    void Ajouter() override;
    void Modifier() override;
    bool Appliquer() override;

    QLineEdit* edLibelle;
    TNumberEdit* edMontant;

  private:
    TfrmVisuPVdeCaisse& pv_;
    int mode_;
};

}  // namespace qor::ledrin::handover
