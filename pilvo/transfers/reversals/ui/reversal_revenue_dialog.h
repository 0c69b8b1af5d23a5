#pragma once
// The entry of one definitive revenue realising a reversal revenue order: the debtor (typed, its
// name completed) among those of the orders still to realise, one of his orders, the definitive
// amount with its references and documents. The amount becomes the lines the user sees: up to what
// remains of the order on its own budget line, the rest on the current budget's line (service,
// "OP-N-1", "0PEXP", account). OK checks the amount, tells of an overrun and of a passed forecast,
// then saves in the retried transaction; a save that does not happen leaves the dialog open with
// what was typed. Without a chosen order OK stays disabled. Creation, modification, view, and
// deletion without showing.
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
#include "pilvo/transfers/reversals/reversal_revenue.h"

namespace qor::pilvo::budget {
class TCadreImputation;
}

namespace qor::pilvo::reversals {

class TfrmDetailRecettesExtourne : public QDialog {
    Q_OBJECT
  public:
    enum Mode { mCreation = 0, mModification = 1, mVisualisation = 2, mSuppression = 3 };

    TfrmDetailRecettesExtourne(TdmMain& dm, const SessionContext& contexte, TRestrictions restrictions, int mode,
                               QWidget* parent = nullptr);
    ~TfrmDetailRecettesExtourne() override;

    // As the liquidations' dialog: `ligne` is the list's row, `nouvelId` the entry created (-1 none).
    static int ShowCreateModal(TdmMain& dm, const SessionContext& contexte, const TRestrictions& restrictions,
                               int mode, std::int64_t recetteId, std::int64_t& nouvelId, const LigneListe& ligne,
                               QWidget* parent = nullptr);
    bool Preparer(std::int64_t recetteId, const LigneListe& ligne);

    // ---- what the controls run ----
    void cbDebiteursChange(const QString& texte);
    void cbRecExtourneChange();
    void edMontantExit();
    void btOkClick();
    bool Enregistrer();

    TRecetteSaisie& Recette() { return rec_; }

    QComboBox* cbDebiteurs;
    QGroupBox* gbExtourne;
    QComboBox* cbRecExtourne;
    QLabel* LBordereauOrdre;
    QLabel* LResteExtourner;
    QGroupBox* gbDefinitive;
    TNombreCurrency* edMontant;
    QLineEdit* edReferences;
    QSpinBox* sePJ;
    budget::TCadreImputation* CadreImputation;
    TBoutonOK* btOK;
    TBoutonAnnuler* btAnnuler;
    TBoutonAide* btAide;

  protected:
    // Enter in the amount moves on to the next field; anywhere else it validates as OK does.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    TdmMain& main_;
    SessionContext contexte_;
    std::unique_ptr<TdmDetailRecExtourne> dm_;
    int mode_;
    TRecetteSaisie rec_;
    TDomActDepassement depassement_;
    std::vector<TComboExtourne> ordres_;
    Currency dernierMontant_, principalStocke_;
    bool remplissage_ = false;

    void construire();
    bool chargerRecette(const LigneListe& ligne);
    void remplirEcran();
    void viderSaisie();
    void viderLignes();
    void montrerLignes();
    void afficherLignesRecette();
    const TComboExtourne* ordreChoisi() const;
    Currency reste(const TComboExtourne& o) const;
    bool controlerMontant();
};

}  // namespace qor::pilvo::reversals
