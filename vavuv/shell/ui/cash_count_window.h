#pragma once
// "Situation de la caisse": the till counted denomination by denomination (euros, or the Pacific
// franc's eleven for "T"), each amount and the notes', coins' and counted totals beside the cash
// account's balance; "Enregistrer" stores the count only when it equals the balance (483 otherwise),
// "Editer" prints it only while the stored count still does. Read-only access counts nothing.
#include <QDialog>
#include <memory>
#include <vector>

#include "framework/form_modes.h"
#include "vavuv/expenses/situations.h"

class QLabel;
class QPushButton;
class QSpinBox;

namespace qor::vavuv {

// The caption of a denomination's line: its face value and kind, or for the Pacific franc
// "10000 Francs" ... "  1 Franc".
QString LibelleNumeraire(const expenses::Numeraire& n);

class TfrmVisuSituationCaisse : public QDialog {
    Q_OBJECT
  public:
    TfrmVisuSituationCaisse(TFormMode acces, QWidget* parent = nullptr);
    ~TfrmVisuSituationCaisse() override;
    static int ShowCreateModal(const QString& caption, TFormMode acces, QWidget* parent);

    void Initialiser();
    void CalculTotaux();
    // Stores the count; false (and 483 shown) when it differs from the balance.
    bool Valider();
    void Editer();
    expenses::TdmSituationCaisse& Module() { return *dm_; }

    std::vector<QSpinBox*> quantites;
    std::vector<QLabel*> montants;
    QLabel* lbTotalBillets = nullptr;
    QLabel* lbTotalPieces = nullptr;
    QLabel* lbTotalSaisi = nullptr;
    QLabel* lbSolde = nullptr;
    QPushButton* btEditer = nullptr;
    QPushButton* btEnregistrer = nullptr;
    QPushButton* btOk = nullptr;

  private:
    std::unique_ptr<expenses::TdmSituationCaisse> dm_;
    std::vector<expenses::Numeraire> numeraires_;
    TFormMode acces_;
    bool initialisation_ = false;
    Currency totalSaisi_;
};

}  // namespace qor::vavuv
