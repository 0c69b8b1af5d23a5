#pragma once
// "Paramètres établissement jumelé": an establishment whose general accounts the agency keeps, a
// main budget with its own deposit account, slips and direct debits, or a budget annex linked to
// its main budget through a treasury-operation account and a liaison account (a catering annex
// may run its main budget's direct debits). The agency dialog's twin: the same tabs and checks in
// its own order, the budget link's checks and confirmations, the save through
// `TdmParamEtabJumele`.
#include <QButtonGroup>

#include "ledrin/parameters/paired_store.h"
#include "ledrin/parameters/ui/param_dialog.h"

namespace qor::ledrin::parameters {

class TfrmParamEtabJumele : public TfrmParamCommun {
    Q_OBJECT
  public:
    TfrmParamEtabJumele(TdmMain& dm, const SessionContext& contexte, TFormMode mode, QWidget* parent = nullptr);
    static void ShowCreateModal(TFormMode mode, QWidget* parent = nullptr);

    void ChargerDonnees();
    bool ControlerSaisie() override;
    bool ValiderSaisie() override;
    const SaisieParamEtabJumele& DerniereSaisie() const { return saisie_; }

    void rgBP_BAClick();
    void cbBudgetPrincipalChange();
    void chbSRHClick();
    // A catering annex is possible: no main budget chosen yet, or one without another catering annex.
    bool SRHPossible();
    // The main establishment chosen: the first 8 characters of the combo.
    QString Principal() const;

    QLineEdit* EdGestionnaire;
    QRadioButton *rbBudgetPrincipal = nullptr, *rbBudgetAnnexe = nullptr;
    QButtonGroup* rgBP_BA = nullptr;
    QCheckBox* chbSRH;
    QGroupBox* gbLiaison;
    QComboBox *cbBudgetPrincipal, *cbCompteTresorerie, *cbCompteSupport;

  protected:
    bool RibUnique(const QString& rib) override { return store_.ControlUnicRIBresor(rib); }
    bool AnnexeSrhRattachee() override { return store_.ExisteBudAnnexeSRH(contexte_.etablissementId); }
    bool EncaissementsEnAttente() override { return store_.VerifEncaissement(); }
    bool TransfertsTelepaiement() override { return store_.VerifTransfert(); }
    bool PrelevementsEffectues() override { return ExistePrelevement(dm_, contexte_.etablissementId); }
    bool DebiteursAutorises() override { return ExisteDebiteurAutorise(dm_, contexte_.etablissementId); }
    QString EtabComptesPrelevement() const override;

  private:
    bool annexe() const { return rbBudgetAnnexe->isChecked(); }
    void remplirComptesLien(bool premierChoisi);
    void montrerOngletsBudget();
    void chargerCompteDepot();
    bool peutFocus(QWidget* w) const;

    TdmParamEtabJumele store_;
    ParamEtabJumeleCharge charge_;
    ValeursEtabJumele jumele_;
    SaisieParamEtabJumele saisie_;
    bool natureEditable_ = false;
};

}  // namespace qor::ledrin::parameters
