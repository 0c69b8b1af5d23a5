#pragma once
// "Réception des dépenses avant ordonnancement": the accountant's set or a cash office's, the
// régie, the transfer folder and the checks of the set, the view of the expenses to receive, the
// reception on "Terminer" and its outcome (with the changes made to the régisseur's bank details).
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "framework/ui/folder_wizard.h"
#include "pilvo/transfers/dao_reception.h"

namespace qor::pilvo::transfers {

class TfrmAssistRecepDAO : public TfrmAssistantDossier {
    Q_OBJECT
  public:
    explicit TfrmAssistRecepDAO(QWidget* owner = nullptr);
    ~TfrmAssistRecepDAO() override;

    TdmAssistRecepDAO& DataModule() { return *dm_; }
    const TResultatReceptionDAO& Resultat() const { return resultat_; }
    void btVisualisationClick();

    // Page 1
    QRadioButton* rbComptable;
    QRadioButton* rbRegisseur;
    // Page 2: the régie ("autre vavuv": any régie's set of the folder)
    QComboBox* cbRegie;
    // Page 3: the folder and its two lines; pages 3 and 4: the choice of page 1, read-only
    QLineEdit* edChoix3;
    QLineEdit* edChoix4;
    // Page 4
    QLineEdit* edDossier2;
    QPushButton* btVisualisation;
    // Page 5
    QLabel* lbTerminee;
    QLabel* lbPensez;
    QLabel* lbNonEffectuee;
    QLabel* lbChangements;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    std::unique_ptr<TdmAssistRecepDAO> dm_;
    TResultatReceptionDAO resultat_;

    int genre() const { return rbRegisseur->isChecked() ? grRegie : grComptable; }
    // More than one régie to choose from (the last item is "autre vavuv").
    bool choixRegie() const { return cbRegie->count() > 2; }
    bool ControlerDossier();
};

// The modal view of the expenses a set holds ("Visualisation des Dépenses Avant Ordonnancement à
// réceptionner").
void VisualiserRecepDAO(const TdmAssistRecepDAO& dm, QWidget* parent);

}  // namespace qor::pilvo::transfers
