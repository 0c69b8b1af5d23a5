#pragma once
// "Paramètres agence comptable": the accounting agency's identity, ministry and academy, its
// Treasury account and keeper, its cheque and card slips with the school quarters, direct debit
// with its schedule, online payment with its liaison accounts, and the accounts of expenses paid
// before authorisation. The checks run in a fixed order, each bringing its tab forward and
// focusing its field; the dialog fills the store's save record and leaves every write to
// `TdmParamAgence`.
#include <array>

#include "framework/ui/date_edit.h"
#include "ledrin/parameters/agency_store.h"
#include "ledrin/parameters/ui/param_dialog.h"

namespace qor::ledrin::parameters {

class TfrmParamAgence : public TfrmParamCommun {
    Q_OBJECT
  public:
    TfrmParamAgence(TdmMain& dm, const SessionContext& contexte, TFormMode mode, QWidget* parent = nullptr);
    // Opens the dialog on the program's data module and session, modally; editable at level 3 only.
    static void ShowCreateModal(TFormMode mode, QWidget* parent = nullptr);

    void ChargerDonnees();
    bool ControlerSaisie() override;
    bool ValiderSaisie() override;
    // The quarters' ranks from their start dates.
    static std::array<int, 3> CalculerRangsTrimestres(const std::array<QDate, 3>& debuts);

    // What the save was given last (tests read it).
    const SaisieParamAgence& DerniereSaisie() const { return saisie_; }
    TdmParamAgence& Store() { return store_; }

    QComboBox* cbMinistere;
    QLineEdit* edAbregeMinistere;
    QComboBox* cbAcademie;
    QLineEdit* edLibelleComptable;
    QGroupBox* gbCCP;
    QLineEdit *medRibCCP, *edEmetteurCCP;
    QLineEdit* edIdentifiantEmetteur;  // the issuer identifier of the transfer files
    QComboBox* cbLibelleCCP;
    TDateEdit *dtDateTrim1, *dtDateTrim2, *dtDateTrim3;

  protected:
    bool RibUnique(const QString& rib) override { return store_.ControlUnicRIBTresor(rib); }
    bool AnnexeSrhRattachee() override { return store_.ExisteEtabSRH(contexte_.etablissementId); }
    bool EncaissementsEnAttente() override { return store_.VerifEncaissement(); }
    bool TransfertsTelepaiement() override { return store_.VerifTransfert(); }
    bool PrelevementsEffectues() override { return store_.ExistePrelevement(); }
    bool DebiteursAutorises() override { return store_.ExisteDebiteurAutorise(); }

  private:
    TdmParamAgence store_;
    ParamAgenceCharge charge_;
    ValeursAgence agence_;
    SaisieParamAgence saisie_;
};

}  // namespace qor::ledrin::parameters
