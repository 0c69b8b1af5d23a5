#pragma once
// "Paramètres QOR": the implantation, currency, decimals, year and reference charts (General tab),
// the accounting agency, the date format and the maximum amount per expense nature. The first time
// it creates the parameters; afterwards it changes them, refusing the changes that contradict data
// already entered.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <memory>

#include "torvane/parameters/application_parameters.h"

namespace qor::torvane::parameters {

class TfrmParamAppli : public QDialog {
    Q_OBJECT
public:
    explicit TfrmParamAppli(TdmMain& dm, QWidget* parent = nullptr);
    ~TfrmParamAppli() override;
    // Creates the dialog and its data module, shows it modally, frees it.
    static int Executer(QWidget* parent = nullptr);

    TdmParamAppli& Module() { return *dm_; }
    // "M", "D", "T" or empty.
    QString Implantation() const;
    void ChoisirImplantation(int index);
    // The maximum amount shows only for the overseas territories outside the euro zone.
    void ChangementOnglet();
    void AgenceSaisie(const QString& texte);
    void AgenceQuittee();
    // The OK button: true when the dialog closes.
    bool Valider();

    QTabWidget* pcParam;
    QRadioButton* rbImplantation[3];
    QSpinBox* seDecimales;
    QCheckBox* cbReference;
    QSpinBox* seAnnee;
    QCheckBox* cbZoneEuro;
    QComboBox* cbExpression;
    QLabel* lbNotice;
    QComboBox* cbAgence;
    QLineEdit* edPatronyme;
    QComboBox* cbFormatDate;
    QLabel* lbMontantMax;
    QSpinBox* seMontantMax;
    QPushButton* btOk;

private:
    std::unique_ptr<TdmParamAppli> dm_;
    TdmMain& main_;
    bool nouvelleBase_ = true;
    bool pasAgence_ = true;
    struct Initial {
        QString implantation, expression;
        bool euro = false, reference = false;
        int decimales = 0, annee = 0, montant = 0;
    } initial_;
    QString agenceInitiale_;
    int formatRetenu_ = 0;
    std::vector<TAgenceLigne> agences_;

    Initial courant() const;
    void ouvrir();
    void remplirAgences();
    void appliquerFormatDate();
    TSaisieGeneral saisie() const;
};

}  // namespace qor::torvane::parameters
