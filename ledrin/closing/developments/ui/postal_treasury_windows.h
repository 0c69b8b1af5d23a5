#pragma once
// The statement of development and agreement of the postal or Treasury account: the balance of the
// books, the four grids of operations (EA and DD booked by the holder only, ED and DA by the
// accountant only), "Enregistrer" and "Editer"; the operation dialog. Without a debit balance, or
// without full access, the dialog only shows. No transaction is held while the user types: the save
// reads the operations again.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <array>
#include <memory>
#include <vector>

#include "framework/form_modes.h"
#include "framework/ui/detail_window.h"
#include "ledrin/closing/developments/postal_treasury.h"

namespace qor {
class TNombreCurrency;
class TDateEdit;
}  // namespace qor

namespace qor::ledrin::developments {

class TfrmEtatDevCCPetTresor : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    // `genre`: "CCP" or "Trésor".
    TfrmEtatDevCCPetTresor(const QString& genre, TFormMode acces, QWidget* owner = nullptr);
    ~TfrmEtatDevCCPetTresor() override;
    static void ShowCreateModal(const QString& genre, TFormMode acces);

    void initialiser() override;
    bool Lecture() const { return lecture_; }
    TdmDevCCPetTresor& DataModule() { return *dm_; }
    std::vector<TdmDevCCPetTresor::TOperationDev>& Operations() { return operations_; }
    // The grid of a type ("EA", "DD", "ED", "DA") becomes the active one.
    void Activer(const QString& type);
    void AjouterOperation();
    void ModifierOperation();
    void SupprimerOperation();
    void Enregistrer();
    void Editer();
    void RemplirGrilles();

    QLabel *lbCompte, *lbSolde;
    std::array<QTableWidget*, 4> grilles{};
    std::array<QLabel*, 4> totaux{};
    QPushButton *btAjouter, *btModifier, *btSupprimer, *btEnregistrer, *btEditer;

  protected:
    // Focus or a click anywhere in a grid makes it the active one (an empty grid has no cell).
    bool eventFilter(QObject* objet, QEvent* e) override;

  private:
    std::unique_ptr<TdmDevCCPetTresor> dm_;
    TFormMode acces_;
    bool lecture_ = true;
    QString actif_ = QStringLiteral("EA");
    std::vector<TdmDevCCPetTresor::TOperationDev> lues_, operations_;
    int indexCourant() const;
};

class TfrmDetailOpDevCCPetTresor : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    explicit TfrmDetailOpDevCCPetTresor(QWidget* owner = nullptr);
    // Creation or modification of `op`; true when it changed.
    static bool Saisir(QWidget* owner, TFormAcces mode, const QString& genre, TdmDevCCPetTresor::TOperationDev& op);
    bool ControlerEcran() override;

    QLineEdit* edNature;
    TNombreCurrency* edMontant;
    TDateEdit* edDate;
};

// The openers of "Etat développement compte CCP..." (the agency needs a postal account: 502) and
// "Etat développement compte Trésor...".
void RegisterPostalTreasuryWindows();

}  // namespace qor::ledrin::developments
