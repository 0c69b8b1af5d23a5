#pragma once
// "Paramètres de Comptabilité Générale": the year's general settings (read only), the working date
// given to new entries, kept within the exercise and never after today, and the current user's own
// password, changed once the old one is typed and the new one confirmed.
#include <QCheckBox>
#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "framework/ui/date_edit.h"
#include "ledrin/parameters/application_store.h"

namespace qor::ledrin::parameters {

class TfrmParamAppli : public QDialog {
    Q_OBJECT
  public:
    // `aujourdhui`: today (tests give it; null: the machine's date).
    explicit TfrmParamAppli(TdmMain& dm, QWidget* parent = nullptr, QDate aujourdhui = {});
    // Opens the dialog on the program's data module, modally, and frees it.
    static void ShowCreateModal(QWidget* parent = nullptr);

    // The earliest and latest working dates the picker allows.
    static std::pair<QDate, QDate> BornesDateSaisie(int annee, bool exerciceCourant, const QDate& aujourdhui);

    // The OK button: true when the dialog closes (the checks passed; a failed save is shown and
    // closes it too, nothing changed).
    bool btOKClick();
    bool ControlerSaisie();
    void Valider();
    int ContexteAide() const { return contexteAide_; }

    QTabWidget* pcParamAppli;
    QWidget *tsGeneral, *tsDate, *tsUtilisateur;
    QCheckBox* cbNomenclature;
    QRadioButton *rbMetropole, *rbDom, *rbTom;
    QLabel* lbFichierIni;
    TDateEdit* dtpDateSaisie;
    QLabel* lbDateJour;
    QLabel* lbNom;
    QLabel *lbOld, *lbNew, *lbConf;
    QLineEdit *edOldMotPasse, *edNewMotPasse, *edConfMotPasse;
    QPushButton *btOK, *btAnnuler, *btAide;

  private:
    void edOldMotPasseChange();
    void pcParamAppliChange(int index);

    TdmParamAppli store_;
    QDate aujourdhui_;
    int utilisateurId_ = -1;
    QString hash_;  // the stored hash, kept in step with what this dialog stores
    int contexteAide_ = 911;
};

// The text shown when a new password is longer than a password may be.
QString MessageMotDePasseTropLong();

}  // namespace qor::ledrin::parameters
