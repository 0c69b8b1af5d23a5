#pragma once
// "Réception recettes régisseur" (TfrmAssistRecepRecetteRegisseur): the establishment and régisseur
// (refused while receipts of that cash office still await posting, or when they cannot be counted),
// the transfer folder and the checks of the set, its print, then the reception in one transaction by
// TdmAssistRecepRecettesRegiss. No SQL here.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "ledrin/receipts/cash_office/regisseur_receipts.h"
#include "ledrin/receipts/cash_office/regrec_reception.h"
#include "ledrin/receipts/cash_office/ui/wizard_pages.h"

namespace qor {
class TdmReceptions;
}

namespace qor::ledrin::cash_office {

class TfrmAssistRecepRecetteRegisseur : public TfrmAssistRegie {
    Q_OBJECT
  public:
    explicit TfrmAssistRecepRecetteRegisseur(QWidget* owner = nullptr);
    ~TfrmAssistRecepRecetteRegisseur() override;

    TdmAssistRecepRecettesRegiss& DataModule() { return *dm_; }
    void btImprimerClick();

    QPushButton* btImprimer;
    QLabel* lbResultat1;
    QLabel* lbResultat2;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;
    std::vector<std::pair<std::int64_t, QString>> Regisseurs(const QString& etablissement) override;

  private:
    std::unique_ptr<TdmEncaissementRegisseur> listes_;
    std::unique_ptr<TdmAssistRecepRecettesRegiss> dm_;
    std::unique_ptr<TdmReceptions> receptions_;
    QString travail_, zip_;
    int regie_ = -1;
    bool charge_ = false;
    bool controlerR4();
    bool controlerR6();
};

void RegisterRegrecWizard();

}  // namespace qor::ledrin::cash_office
