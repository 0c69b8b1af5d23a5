#pragma once
// "Paramètres Régies": the general settings (read only), the working date for the rest of the run,
// and the user's password. The old password is checked when the user leaves its field (its hash takes
// a moment), never at each key.
#include <QDialog>
#include <memory>

#include "vavuv/shell/application_parameters.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace qor {
class TMainForm;
}

namespace qor::vavuv {

class TfrmParamVavuv : public QDialog {
    Q_OBJECT
  public:
    TfrmParamVavuv(TdmMain& dm, TMainForm* form);
    ~TfrmParamVavuv() override;
    static int Executer(const QString& caption, TdmMain& dm, TMainForm* form);

    // The checks before saving; false keeps the dialog open.
    bool ControlerEcran();
    // OK: the checks, then the password and the date.
    void Valider();
    void ControlerAncien();
    // The help of the page shown: "Général", "Date", "Utilisateur".
    int HelpContext() const;

    QTabWidget* pcParamAppli = nullptr;
    QDateEdit* dtpDateSaisie = nullptr;
    // "Modification du mot de passe": "Ancien", then "Nouveau" and "Confirmation" once it is recognised.
    QGroupBox* gbMotDePasse = nullptr;
    QLabel* lbOldMotPasse = nullptr;
    QLabel* lbNewMotPasse = nullptr;
    QLabel* lbConfMotPasse = nullptr;
    QLineEdit* CedOldMotPasse = nullptr;
    QLineEdit* CedNewMotPasse = nullptr;
    QLineEdit* CedConfMotPasse = nullptr;

  private:
    std::unique_ptr<TdmParamVavuv> dm_;
    TMainForm* form_;
    bool ancienReconnu_ = false;
};

}  // namespace qor::vavuv
