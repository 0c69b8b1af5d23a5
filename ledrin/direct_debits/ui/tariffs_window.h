#pragma once
// "Tarification des prélèvements" (TfrmVisuTarifsPrelvts): the tariffs of all the establishments or of
// one, and the tariff dialog (TfrmDetailTarifPrelev) in creation, modification and view.
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <functional>

#include "framework/form_modes.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/direct_debits/tariffs/tariffs.h"

namespace qor {
class TdmMain;
namespace report {
class Report;
}
}

namespace qor::ledrin::direct_debits::ui {

class TfrmDetailTarifPrelev : public QDialog {
    Q_OBJECT
  public:
    enum Mode { Creation, Modification, Visualisation };
    TfrmDetailTarifPrelev(tariffs::TdmVisuTarifsPrelvts& dm, Mode mode, tariffs::TCurrentIDs& courant,
                          QWidget* parent = nullptr);
    // OK's checks and write; true when the dialog is to close.
    bool Valider();

    QComboBox* cbEtablissement;
    QComboBox* cbQualite;
    QComboBox* cbCategorie;
    QLabel* lbCategorie;
    TNombreCurrency* edMontant;
    QPushButton* btOK;

  private:
    tariffs::TdmVisuTarifsPrelvts& dm_;
    Mode mode_;
    tariffs::TCurrentIDs& courant_;
    void etablissementChoisi();
};

class TfrmVisuTarifsPrelvts : public QDialog {
    Q_OBJECT
  public:
    TfrmVisuTarifsPrelvts(TdmMain& dm, TFormMode mode, QWidget* parent = nullptr);
    void RefreshData();
    void Ajouter();
    void Modifier();
    void Supprimer();
    // "Im&primer...": the print of the listed tariffs.
    void Imprimer();
    std::function<int(TfrmDetailTarifPrelev&)> executeur;
    // Shows the print (the preview when not set); tests read it.
    std::function<void(report::Report&)> apercu;

    QComboBox* cbSelection;
    QComboBox* cbEtablissement;
    QTableWidget* grille;
    QPushButton* btAjouter;
    QPushButton* btModifier;
    QPushButton* btSupprimer;
    QPushButton* btImprimer;
    QAction* ActionImprimer;

  private:
    TdmMain& main_;
    tariffs::TdmVisuTarifsPrelvts dm_;
    TFormMode mode_;
    tariffs::TCurrentIDs courant_;
    void lireCourant();
    void actions();
    int ouvrir(TfrmDetailTarifPrelev::Mode mode);
};

}  // namespace qor::ledrin::direct_debits::ui
