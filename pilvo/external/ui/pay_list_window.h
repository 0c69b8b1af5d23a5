#pragma once
// "Liquidations externes en attente" (TfrmVisuLiqExt): the pay records received and not validated,
// all, to complete or rejected; a record's nature account chosen in "Liquidation externe"
// (TfrmDetailLiqExt) when its budget line's account is a class heading; all validated at once into
// liquidations; the list printed. Writes go through TdmLiqExt; no SQL here.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <functional>
#include <memory>

#include "framework/ui/list_window.h"
#include "pilvo/external/payroll/pay_validation.h"

namespace qor {
class TBoutonOK;
class TBoutonAnnuler;
class TBoutonFermer;
namespace report {
class Report;
}
}  // namespace qor

namespace qor::pilvo::chapters {
class TPanelImputation;
}
namespace qor::pilvo::suppliers {
class TPanelFournisseur;
}

namespace qor::pilvo::external {

class TfrmDetailLiqExt : public QDialog {
    Q_OBJECT
  public:
    enum Mode { mModification = 1, mVisualisation = 2 };
    TfrmDetailLiqExt(TdmLiqExt& dm, int mode, QWidget* parent = nullptr);
    ~TfrmDetailLiqExt() override;

    // Reads the record (`compteIdListe`: the nature account of the list's row) and shows it modally;
    // mrCancel when it is not shown.
    static int ShowCreateModal(TdmLiqExt& dm, int mode, std::int64_t payeId, int compteIdListe,
                               QWidget* parent = nullptr);
    // mrYes when the record is to be shown.
    int Charger(std::int64_t payeId, int compteIdListe);
    void BtOkClick();
    // The supplier card, in view mode unless this dialog modifies and the user may change suppliers.
    void pnFournisseurbtDetailClick();

    suppliers::TPanelFournisseur* pnFournisseur;
    QLabel* lbReception;
    QLineEdit* edValidite;
    QComboBox* cbCompteNature;
    QLineEdit* edReference;
    QLineEdit* edDate;
    QSpinBox* sePieces;
    QTableWidget* grCodesGestion;
    QWidget* gbCodesGestion;
    QWidget* gbRejet;
    QCheckBox *cbFournisseurInconnu, *cbImputationIncorrecte, *cbMontantNegatif, *cbOrigine, *cbPartielle;
    QLineEdit *edCodeFournisseur, *edPartielle, *edOrigine, *edChapitreCompte;
    chapters::TPanelImputation* pnImputation;
    QLineEdit* edMontant;
    TBoutonOK* btOK;
    TBoutonAnnuler* btAnnuler;
    TBoutonFermer* btFermer;

  private:
    TdmLiqExt& dm_;
    int mode_;
    TLiqExt liq_;
    void afficher();
    int enregistrer();
};

class TfrmVisuLiqExt : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuLiqExt(QWidget* parent = nullptr);
    ~TfrmVisuLiqExt() override;

    static void Ouvrir(const QString& caption, TFormMode mode);
    TdmLiqExt& Module() { return *dm_; }

    QAction* ActionValider;
    QList<QAction*> ToolBarActions() const override;

    void RefreshData() override;
    void Modify() override;
    void View() override;
    void Print() override;
    void ActionValiderExecute();

    // Tests: where the print goes instead of the preview.
    void SetApercu(std::function<void(report::Report&)> a) { apercu_ = std::move(a); }

  protected:
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmLiqExt> dm_;
    std::function<void(report::Report&)> apercu_;
    bool vide() const;
    void ouvrirDetail(int mode);
};

}  // namespace qor::pilvo::external
