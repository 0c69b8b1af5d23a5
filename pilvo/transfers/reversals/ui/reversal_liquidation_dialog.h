#pragma once
// The entry of one definitive liquidation realising a reversal mandate: the supplier among those of
// the reversal mandates, one of his mandates still to realise, the definitive amount with its
// references, documents, payee and invoice number. The amount becomes the lines the user sees: up to
// what remains of the mandate on its own budget line, the rest on the current budget's line
// (service, "OP-N-1", "0CEXP", account). OK checks the supplier, the invoice number and the amount,
// then saves in the retried transaction; a save that does not happen leaves the dialog open with
// what was typed, nothing stored. Creation, modification, view, and deletion without showing.
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/ui/numeric_edit.h"
#include "framework/ui/standard_buttons.h"
#include "pilvo/shell/reversal_records.h"
#include "pilvo/transfers/reversals/reversal_liquidation.h"

namespace qor::pilvo::budget {
class TCadreImputation;
}
namespace qor::pilvo::suppliers {
class TPanelFournisseurDF;
}

namespace qor::pilvo::reversals {

class TfrmDetailLiqExtourne : public QDialog {
    Q_OBJECT
  public:
    enum Mode { mCreation = 0, mModification = 1, mVisualisation = 2, mSuppression = 3 };

    TfrmDetailLiqExtourne(TdmMain& dm, const SessionContext& contexte, TRestrictions restrictions, int mode,
                          QWidget* parent = nullptr);
    ~TfrmDetailLiqExtourne() override;

    // The dialog on `liquidationId` (-1 in creation); `ligne` is the list's row of it, compared with
    // what the base holds now. `nouvelId` gets the liquidation created (-1 none). Deletion runs
    // without showing the dialog. The modal result (QDialog::Accepted after a save by OK).
    static int ShowCreateModal(TdmMain& dm, const SessionContext& contexte, const TRestrictions& restrictions,
                               int mode, std::int64_t liquidationId, std::int64_t& nouvelId, const LigneListe& ligne,
                               QWidget* parent = nullptr);

    // Prepares the dialog for its mode on the liquidation; false when it is not to be shown (gone,
    // mandated, or changed meanwhile and the user did not want the new values: told).
    bool Preparer(std::int64_t liquidationId, const LigneListe& ligne);

    // ---- what the controls run ----
    void pnFournisseurFournisseurChange();
    void pnFournisseurbtDetailClick();
    void cbMandatChange();
    void edMontantExit();
    void btOkClick();
    bool Enregistrer();

    TLiquidation& Liquidation() { return liq_; }
    int Mode() const { return mode_; }

    // ---- controls ----
    suppliers::TPanelFournisseurDF* pnFournisseur;
    QGroupBox* gbMandat;
    QComboBox* cbMandat;
    QLabel* LBordereauOrdre;
    QLabel* LResteExtourner;
    QGroupBox* gbDefinitive;
    TNombreCurrency* edMontant;
    QLineEdit* edReferences;
    QSpinBox* sePJ;
    QLabel* lbTiers;
    QComboBox* cbTiers;
    QLabel* ImTiers;
    QLabel* lbNoFacture;
    QLineEdit* edNoFacture;
    budget::TCadreImputation* CadreImputation;
    TBoutonOK* btOK;
    TBoutonAnnuler* btAnnuler;
    TBoutonAide* btAide;

  private:
    TdmMain& main_;
    SessionContext contexte_;
    TRestrictions restrictions_;
    std::unique_ptr<TdmDetailLiqExtourne> dm_;
    int mode_;
    TLiquidation liq_;
    TDomActDepassement depassement_;
    std::vector<TComboExtourne1> mandats_;
    std::vector<std::int64_t> tiers_;
    std::vector<bool> tiersIncomplets_;  // whether each line's payee has incomplete bank data
    Currency dernierMontant_, reste_;
    Currency principalStocke_;  // the stored main lines of the liquidation, as loaded
    std::int64_t dernierFournisseur_ = -1;

    void construire();
    bool chargerLiquidation(const LigneListe& ligne);
    void remplirEcran();
    void remplirTiers();
    void activerNoFacture();
    void viderSaisie();
    void viderLignes();
    void montrerLignes();
    void afficherLignes(Currency principal, Currency surplus, const TComboExtourne1& m);
    void afficherLignesLiquidation();
    const TComboExtourne1* mandatChoisi() const;
    // What the chosen mandate's realised amount holds apart from this liquidation's own main line.
    Currency realiseParAutres(const TComboExtourne1& m) const;
    std::int64_t tiersChoisi() const;
    void choisirTiers(std::int64_t id);
    bool controlerFournisseur();
    bool controlerNoFacture();
    bool controlerMontant();
    void ecranVersObjet();
};

}  // namespace qor::pilvo::reversals
