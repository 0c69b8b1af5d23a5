#pragma once
// "Paramètres approvisionnements": one page per supply-parameter table with its list, and the page
// "Divers" of the number of invoice copies. The user's level on the supply parameters (3 read-write,
// else read only) decides what may be added, changed, deleted or applied; every handler checks it
// again. The window owns its supply-order data module in normal mode.
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <memory>

#include "framework/ui/dataset_model.h"
#include "framework/ui/standard_buttons.h"
#include "pilvo/supply_orders/supply_orders.h"

namespace qor::pilvo::supply_orders {

class TfrmParamAppro : public QDialog {
    Q_OBJECT
  public:
    TfrmParamAppro(TdmMain& dm, const SessionContext& session, int niveau, QWidget* parent = nullptr);
    ~TfrmParamAppro() override;
    static int ShowCreateModal(int niveau);

    Tdmapprovisionnement& Module() { return *appro_; }
    int HelpContext() const { return helpContext_; }

    QTabWidget* PageParametres;
    QTableView* DBGrid_VisuListe;
    DatasetTableModel* dsGrilleVisu;
    QLabel *lbNumero, *lbPatronyme;
    QSpinBox* seNbFactures;
    QPushButton *btAppliquer, *btFermer;
    // Opens the help of the page shown.
    TBoutonAide* btAide;
    QAction *ActionAjouter, *ActionModifier, *ActionSupprimer, *ActionVisualiser, *ActionImprimer, *ActionActualiser;

    void Actualiser();
    void VisuModif(int mode);
    void Supprimer();
    void Appliquer();
    void Imprimer();

  private:
    TdmMain& dm_;
    SessionContext session_;
    int niveau_;
    int helpContext_ = 621;
    std::unique_ptr<Tdmapprovisionnement> appro_;
    std::int64_t retenu_ = -1;
    // The grid's row follows the user's click: connected once per page shown, the last one replaced.
    QMetaObject::Connection suiviLigne_;
    QWidget* panneauEtab_;

    void changerPage(int index);
    void majActions();
    TParametre parametre() const;
};

}  // namespace qor::pilvo::supply_orders
