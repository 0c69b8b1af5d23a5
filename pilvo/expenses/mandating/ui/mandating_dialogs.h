#pragma once
// The two small dialogs of the mandating window: the range of entry dates of the liquidations a
// mandating run takes, and what to print of a mandate slip.
#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;
class QRadioButton;
class QButtonGroup;

namespace qor {
class TBoutonAide;
class TBoutonAnnuler;
class TBoutonOK;
}  // namespace qor

namespace qor::pilvo::mandating {

// "Sélection des liquidations à mandater".
class TfrmDateMandatement : public QDialog {
    Q_OBJECT
  public:
    // Both pickers run from the earliest waiting entry date to the working date; the start shows
    // the earliest date, the end the working date.
    TfrmDateMandatement(const QDate& dateTravail, const QDate& datePremiere, QWidget* parent = nullptr);

    // When the earliest waiting entry date is later than the working date: the warning, no dialog,
    // mrCancel. Otherwise the dialog's modal result (mrOk for OK); the pickers' dates in `debut` and
    // `fin` whatever the result.
    static int Demander(QDate& debut, QDate& fin, const QDate& dateTravail, const QDate& datePremiere,
                        QWidget* parent = nullptr);

    // OK is enabled while the end date is not earlier than the start date (re-evaluated when the
    // start date changes).
    void edDateSaisieDebChange();
    void BoutonAideClick();

    QLabel* lbTexte;
    QLabel* lbDebut;
    QLabel* lbFin;
    QDateEdit* edDateSaisieDeb;
    QDateEdit* edDateSaisieFin;
    TBoutonOK* BoutonOK;
    TBoutonAnnuler* BoutonAnnuler;
    TBoutonAide* BoutonAide;
};

// "Impression Mandatement": 0 "L'ensemble", 1 "Mandats", 2 "Bordereau journal des mandats émis".
class TfrmImpressionMandatement : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmImpressionMandatement(QWidget* parent = nullptr);

    // The dialog's modal result (mrOk for OK); the chosen item's index in `type`.
    static int Demander(int& type, QWidget* parent = nullptr);

    int ItemIndex() const;
    void btHelpClick();

    QRadioButton* rbEnsemble;
    QRadioButton* rbMandats;
    QRadioButton* rbBordereau;
    TBoutonOK* btOK;
    TBoutonAnnuler* btCancel;
    TBoutonAide* btHelp;

  private:
    QButtonGroup* rgTypeImpression;
};

}  // namespace qor::pilvo::mandating
