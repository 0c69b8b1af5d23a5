#pragma once
// The validation wizard: the flag "E" taken and the bank snapshot written on leaving the first page,
// the list of modifications and the accountant's certificates to print before going on (their pages
// hidden when there is nothing to print), the statements offered, then the validation committed.
// The run's transaction stays open from the first page to "Terminer"; going back to the list or the
// certificates, or certificates left unprinted, start it again.
#include <QLabel>
#include <QPushButton>

#include "framework/ui/wizard_window.h"
#include "ledrin/settlement/payment_validation.h"

namespace qor::ledrin::settlement {

class TfrmAssistValidationPaiements : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    TfrmAssistValidationPaiements(TdmValidationPaiements& dm, QWidget* owner = nullptr);
    ~TfrmAssistValidationPaiements() override;

    // How the documents are shown: the screen preview unless a test puts its own.
    TApercuValidation apercu;

    void btEditModificationsClick();
    void btEditCertificatsClick();
    void btEtatsDecompteClick();
    void Precedent();
    void Suivant();
    bool FlagPose() const { return dm_.FlagPose(); }
    bool Valide() const { return valide_; }

    QWidget* tsBienvenue;
    QWidget* tsModifications;
    QWidget* tsCertificats;
    QWidget* tsDecomptes;
    QWidget* tsConfirmation;
    QWidget* tsResultat;
    QPushButton* btEditModifications;
    QPushButton* btEditCertificats;
    QPushButton* btEtatsDecompte;
    QLabel* lbResultat;
    QLabel* lbNbReglements;

  public slots:
    void reject() override;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    TdmValidationPaiements& dm_;
    bool avance_ = true;
    bool certificatsImprimes_ = false;
    bool compteVisible_ = false;
    bool valide_ = false;
    bool fin_ = false;
    bool execute_ = false;  // "Terminer" ran the validation

    bool ControlePage0();
    void masquer(int page);
    void annulerTransaction();
    void liberer();
    void valider();
};

}  // namespace qor::ledrin::settlement
