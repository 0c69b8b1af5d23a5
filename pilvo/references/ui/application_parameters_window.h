#pragma once
// "Paramètres de Comptabilité Budgétaire": the base's general settings (read only), the working date
// moved within the exercise, and the user's own password. The old password is checked once, on OK;
// a failed save changes neither the password nor the working date.
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <memory>

#include "framework/ui/detail_window.h"
#include "pilvo/references/application_parameters.h"

namespace qor::pilvo::references {

class TfrmParamAppli : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    // `aujourdhui`: the machine's date (a test gives its own).
    explicit TfrmParamAppli(QWidget* owner = nullptr, const QDate& aujourdhui = QDate::currentDate());
    ~TfrmParamAppli() override;

    static void ShowCreateModal();

    bool ControlerEcran() override;
    void Modifier() override;

    QTabWidget* pcParametres;
    QCheckBox* cbNomenclature;
    QRadioButton* rbMetropole;
    QRadioButton* rbTom;
    QLineEdit* edFichierIni;
    QLabel* lbDateJour;
    QDateEdit* dtpDateSaisie;
    QLineEdit* edNom;
    QLineEdit* edAncien;
    QLineEdit* edNouveau;
    QLineEdit* edConfirmation;

  private:
    std::unique_ptr<TdmParamAppli> dm_;
    bool ancienReconnu_ = false;
    void enregistrer();
    // Once the old password is recognised the new one may be typed, and the old one no longer changes.
    void reconnaitreAncien();
};

}  // namespace qor::pilvo::references
