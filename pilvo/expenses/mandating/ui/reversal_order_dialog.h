#pragma once
// "Visualisation d'un ordre de Reversement": one reversal shown read-only (its order and slip, a
// rejection, the mandate it reverses, the supplier, the budget line, the amount and its split over
// the procurement nomenclature), with a navigator along the reversal list it was opened from.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/session_context.h"
#include "framework/ui/detail_window.h"
#include "pilvo/expenses/mandating/reversal_order_queries.h"
#include "pilvo/market/market_split.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::suppliers {
class TPanelFournisseurDF;
}  // namespace qor::pilvo::suppliers

namespace qor::pilvo::market {
class TPanelMarche;
class TInstanceAffectationMarche;
}  // namespace qor::pilvo::market

namespace qor::pilvo::mandating {

class TfrmDetailOrdreReversement : public TfrmModeleDetail {
    Q_OBJECT
  public:
    // `epcp`: the establishment follows the purchase forecast; `ledrin`: the general-accounting
    // program's build (its own help page).
    TfrmDetailOrdreReversement(TdmMain& dm, const SessionContext& session, TRequetesReversement& requetes, bool epcp,
                               bool ledrin, QWidget* owner = nullptr);
    ~TfrmDetailOrdreReversement() override;

    // Mode 2 (view) on the reversal at `index` of `liste` (the reversal list's identifiers, in its
    // order); any other mode shows nothing and answers Cancel.
    static int ShowCreateModal(TdmMain& dm, const SessionContext& session, TRequetesReversement& requetes, bool epcp,
                               bool ledrin, int mode, const std::vector<std::int64_t>& liste, int index);
    void Preparer(const std::vector<std::int64_t>& liste, int index);
    void Charger(std::int64_t reversementId);
    // 0 first, 1 previous, 2 next, 3 last row of the list; the dialog shows it.
    void Naviguer(int sens);
    std::int64_t Courant() const;
    int HelpContext() const { return helpContext_; }

    QLineEdit *edNumero, *edBordereau, *edDate, *edRejet, *edDateRejet;
    QLabel *lbRejet, *lbDateRejet;
    QRadioButton *rbAvecMandat, *rbSansMandat;
    QLineEdit *edOrigBordereau, *edOrigLiquidation, *edOrigMandat;
    suppliers::TPanelFournisseurDF* PanelFournisseur;
    QLineEdit *edService, *edDomaine, *edActivite, *edCompte;
    QLineEdit *edMontant, *edReference, *edPieces, *edDateSaisie, *edCommentaire, *edAvoir;
    market::TPanelMarche* PanelMarche;
    QToolButton *btPremier, *btPrecedent, *btSuivant, *btDernier;

  private:
    // The navigation keys, taken before the focused control.
    bool touche(int cle);
    void detailFournisseur();
    void detailMarche();

    TdmMain& dm_;
    SessionContext session_;
    TRequetesReversement& requetes_;
    bool epcp_;
    std::unique_ptr<market::TInstanceAffectationMarche> marche_;
    market::TAffectationMarche affectation_;
    Currency montant_;
    std::vector<std::int64_t> liste_;
    int index_ = 0;
    int helpContext_ = 3722;
};

}  // namespace qor::pilvo::mandating
