#pragma once
// The dialog "Liquidation": creates (with a commitment to liquidate or directly for a supplier),
// modifies or views one liquidation. In creation "Appliquer" saves and clears the dialog for the next
// one. The entry is checked before every save; the save runs the data module's retry loop, and the
// budget and forecast-threshold checks run at each attempt.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/ui/numeric_edit.h"
#include "framework/ui/standard_buttons.h"
#include "pilvo/expenses/liquidations/liquidation_checks.h"
#include "pilvo/expenses/liquidations/liquidation_object.h"
#include "pilvo/expenses/liquidations/liquidations.h"

namespace qor::pilvo::budget {
class TCadreImputation;
class TRCBCImputationsDBE2;
}  // namespace qor::pilvo::budget

namespace qor::pilvo::suppliers {
class TPanelFournisseurDF;
class TdmFournisseurs;
}  // namespace qor::pilvo::suppliers

namespace qor::pilvo::market {
class TPanelMarche;
class TAffectationMarche;
}  // namespace qor::pilvo::market

namespace qor::pilvo::liquidations {

// A line of the commitments combo.
struct TObjCbEngagement {
    std::int64_t engagementId = -1;
    bool marche = false;
    std::int64_t fournisseurId = -1;
    Currency disponible;
};

class TfrmDetailLiquidation : public QDialog {
    Q_OBJECT
  public:
    enum Mode { mCreation = 0, mModification = 1, mVisualisation = 2 };

    explicit TfrmDetailLiquidation(TdmLiquidations& dm, QWidget* owner = nullptr);
    ~TfrmDetailLiquidation() override;

    // Opens the dialog modally on the list's current liquidation (modification, view) or for new ones;
    // `createdId` gets the last liquidation created (-1 none). `rafraichirListe` runs after each
    // "Appliquer". The dialog result (QDialog::Accepted after OK).
    static int ShowCreateModal(TdmLiquidations& dm, int mode, int selectionKind, std::int64_t& createdId,
                               const std::function<void()>& rafraichirListe = {}, QWidget* owner = nullptr);

    // Prepares the dialog for the mode; false when the liquidation could not be loaded (the user was
    // told) and the dialog is not to be shown.
    bool Preparer(int mode, int selectionKind);

    // ---- what the buttons and choices run ----
    void rbAvecClick();
    void rbSansClick();
    void ChoisirEngagement(int index);
    void cbEngagementExit();
    void pnFournisseurFournisseurChange();
    void pnFournisseurUnknownRaisonSociale();
    // The supplier panel's "Détail": the supplier dialog on the chosen supplier, changeable with
    // read-write access outside view mode, the payees read again after it.
    void pnFournisseurbtDetailClick();
    void pnMarchebtDetailClick();
    void RemplirEngagements();
    void RemplirTiers();
    bool ControlerEcran();
    bool ControleDepassement();
    void RenseignerLiquidation();
    bool Enregistrer();
    void btOKClick();
    void btAppliquerClick();
    // View mode: moves the list to its first (0), previous (1), next (2) or last (3) liquidation and
    // shows it.
    void DBNavigatorClick(int sens);

    std::int64_t CreeId() const { return creeId_; }
    int ModeCourant() const { return mode_; }
    TObjLiquidation& Liquidation() { return *liquidation_; }
    market::TAffectationMarche* Affectation() { return affectation_.get(); }

    // ---- controls ----
    QLineEdit* edNumero;
    QLabel* stOrigine;
    QLineEdit* edDateSaisie;
    QRadioButton* rbAvec;
    QRadioButton* rbSans;
    QComboBox* cbEngagement;
    QLabel* stEngagement;
    TNombreCurrency* edMontantEngagement;
    suppliers::TPanelFournisseurDF* pnFournisseur;
    TNombreCurrency* edMontant;
    QSpinBox* sePieces;
    QLineEdit* edReferences;
    QLineEdit* edCommentaires;
    QLabel* lbTiers;
    QComboBox* cbTiers;
    QLabel* ImTiers;
    QGroupBox* rgTotale;
    QRadioButton* rbTotale;
    QRadioButton* rbPartielle;
    market::TPanelMarche* pnMarche;
    QLabel* LblDemat;
    QLineEdit* EdDemat;
    budget::TCadreImputation* CadreImputation;
    budget::TRCBCImputationsDBE2* PanelImp;
    TBoutonOK* btOK;
    TBoutonAppliquer* btAppliquer;
    TBoutonAnnuler* btAnnuler;
    TBoutonFermer* btFermer;
    TBoutonAide* btAide;
    QWidget* DBNavigator;  // first, previous, next, last; shown in view mode only
    QToolButton* btNavigation[4];

  protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    TdmLiquidations& dm_;
    std::unique_ptr<TObjLiquidation> liquidation_;
    std::unique_ptr<market::TAffectationMarche> affectation_;
    std::unique_ptr<suppliers::TdmFournisseurs> fournisseurs_;
    std::vector<TObjCbEngagement> engagements_;
    std::vector<std::int64_t> tiers_;  // the payee of each line of cbTiers (-1 the last, empty line)
    std::vector<bool> tiersIncomplets_;  // whether each line's payee has incomplete bank data
    std::vector<LigneEngagementFiltre> lignesEngagement_;
    std::vector<Currency> disponiblesEngagement_;  // what the commitment still holds on each of those lines
    std::function<void()> rafraichirListe_;
    int mode_ = mCreation;
    int selectionKind_ = 0;
    std::int64_t creeId_ = -1;
    bool remplissage_ = false;
    int helpContext_ = 341;

    void construire();
    void initialiserCadre(unsigned char typeDocument);
    void brancherFiltres();
    bool controlerLigne(Currency montant);
    bool RechargerLiquidation();
    void InitForm();
    void viderPourSuivante();
    void viderLignes();
    void choisirTiers(std::int64_t tiersId);
    std::int64_t tiersChoisi() const;
    std::int64_t engagementChoisi() const;
    suppliers::TdmFournisseurs& fournisseurs();
    void avertir(const QString& texte);
    void majNavigateur();
};

}  // namespace qor::pilvo::liquidations
