#pragma once
// "Visualisation d'un Mandat": one mandated liquidation (or reimputation) of a list of the mandating
// window shown read-only: its mandate and slip, a rejection, a reimputation certificate or a budget
// reimputation, the liquidation, the supplier, its budget lines with their initial, reimputed and
// reversed amounts, and its split over the procurement nomenclature; a navigator walks the list.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdint>
#include <memory>

#include "framework/ui/detail_window.h"
#include "pilvo/expenses/mandating/mandating.h"
#include "pilvo/market/market_split.h"

namespace qor::db {
class Dataset;
}

namespace qor::pilvo::suppliers {
class TPanelFournisseurDF;
}  // namespace qor::pilvo::suppliers

namespace qor::pilvo::market {
class TPanelMarche;
class TInstanceAffectationMarche;
}  // namespace qor::pilvo::market

namespace qor::pilvo::mandating {

class TfrmDetailMandatement : public TfrmModeleDetail {
    Q_OBJECT
  public:
    // `liste` 1 the mandate list, another value the market-assignment list (the navigator's rows);
    // `ledrin` the general-accounting program's build (its own help page).
    TfrmDetailMandatement(TdmMandatement& dm, int liste, bool ledrin = false, QWidget* owner = nullptr);
    ~TfrmDetailMandatement() override;

    // Mode 2 (view) only; any other mode answers Cancel without showing anything.
    static int ShowCreateModal(TdmMandatement& dm, int mode, std::int64_t id, int liste, bool ledrin = false,
                               QWidget* owner = nullptr);
    // Loads the row of that identifier on the list's current row's service and account.
    void Charger(std::int64_t id);
    // 0 first, 1 previous, 2 next, 3 last row; then the dialog shows the list's current row.
    void Naviguer(int sens);
    int HelpContext() const { return helpContext_; }

    QLineEdit *edMandat, *edBordereau, *edDateMandatement, *edRejet, *edDateRejet, *edCertificat, *edDateCertificat;
    QLabel *lbRejet, *lbDateRejet, *lbCertificat, *lbDateCertificat;
    QLineEdit *edLiquidation, *edOrigine, *edDateLiquidation, *edEngagement;
    suppliers::TPanelFournisseurDF* PanelFournisseur;
    QTreeWidget* lvImputations;
    QLabel* lbTotalImputations;
    QLineEdit *edInitial, *edReimpute, *edReverse;
    QLabel *lbReimpute, *lbReverse;
    QLineEdit *edPieces, *edReference, *edCommentaire, *edTiers, *edFacture;
    market::TPanelMarche* PanelMarche;
    QToolButton *btPremier, *btPrecedent, *btSuivant, *btDernier;

  private:
    // The navigation keys, taken before the focused control.
    bool touche(int cle);
    db::Dataset& liste();
    void chargerCourant();
    void detailFournisseur();
    void detailMarche();

    TdmMandatement& dm_;
    int liste_;
    int helpContext_;
    std::unique_ptr<market::TInstanceAffectationMarche> marche_;
    market::TAffectationMarche affectation_;
    Currency initial_;
    QString reaffectation_;
};

}  // namespace qor::pilvo::mandating
