#pragma once
// The order detail dialogs: one row of the revenue or reduction grid shown read-only (numbers and
// dates, rejection, reimputation, origin, debtor, imputation, amounts, reference, pieces, comment).
// The navigation row and the keys Home, End, Up and Down move the grid's current row and the dialog
// follows it, so that the grid stays on the last order viewed. Each showing reads what other users
// committed (a transaction started and rolled back at once); nothing is ever written.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdint>

#include "framework/ui/detail_window.h"
#include "pilvo/orders/reduction/reduction_slips.h"
#include "pilvo/orders/revenue/revenue_slips.h"

namespace qor::pilvo::orders {

class TfrmDetailOrdreRecette : public TfrmModeleDetail {
    Q_OBJECT
  public:
    // `ledrin`: the general-accounting program's build (its own help topic).
    explicit TfrmDetailOrdreRecette(TdmBordereauxRecette& dm, bool ledrin = false, QWidget* owner = nullptr);

    // Mode 2 (view) shows the grid's current row; any other mode answers 2 (cancel) at once.
    static int ShowCreateModal(TdmBordereauxRecette& dm, int mode, bool ledrin = false, QWidget* owner = nullptr);
    // Shows the grid's current row (its lines, then the order).
    void AfficherCourant();
    // 0 first, 1 previous, 2 next, 3 last row of the grid, then shows it.
    void Naviguer(int sens);
    int HelpContext() const { return helpContext_; }

    QLineEdit *EdNumRecette, *edNumBordereau, *edDateRecette, *EdMotifrejet, *edDateRejRecette, *edNumCertif,
        *edDateCertif;
    QLabel *lbRejet, *lbDateRejet, *Lbcertif, *Lbdatecertif, *stOrigine, *Label6;
    QLineEdit *edDateSaisie, *EdDebiteur;
    QLineEdit *EdService, *EdDomaine, *EdActivite, *EdCompte;  // filled, never shown
    QLineEdit *edMontantInitial, *EdMontantReimp, *EdmontantAttenue;
    QLabel *Lbmontreimp, *Lbmontatt;
    QLineEdit *edReferences, *sePieces, *edCommentaire;
    QTreeWidget* DBGrid_VisuListe;
    QToolButton *btPremier, *btPrecedent, *btSuivant, *btDernier;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void afficherOrdre();
    void chargerLignes();

    TdmBordereauxRecette& dm_;
    int helpContext_;
};

class TfrmDetailOrdreReduction : public TfrmModeleDetail {
    Q_OBJECT
  public:
    explicit TfrmDetailOrdreReduction(TdmBordereauxReduction& dm, bool ledrin = false, QWidget* owner = nullptr);

    static int ShowCreateModal(TdmBordereauxReduction& dm, int mode, bool ledrin = false, QWidget* owner = nullptr);
    // Shows the order of that identifier.
    void AfficherOrdre(std::int64_t id);
    void AfficherCourant();
    void Naviguer(int sens);
    int HelpContext() const { return helpContext_; }

    QLineEdit *EdNumReduction, *edNumBordereau, *edDateReduction, *EdMotifrejet, *edDateRejReduction;
    QLabel *lbRejet, *lbDateRejet, *stOrigine;
    QRadioButton *rbAvecRecette, *rbSansRecette;
    QLineEdit *EdNumBordOrigine, *edNumRecetteOrigine, *edDateSaisie, *EdDebiteur;
    QLineEdit *EdService, *EdDomaine, *EdActivite, *EdCompte;
    QLineEdit *edMontant, *edReferences, *sePieces, *EdCommentaire;
    QToolButton *btPremier, *btPrecedent, *btSuivant, *btDernier;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    TdmBordereauxReduction& dm_;
    int helpContext_;
};

}  // namespace qor::pilvo::orders
