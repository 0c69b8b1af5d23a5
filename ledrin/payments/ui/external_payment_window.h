#pragma once
// An external payment awaiting validation, corrected before it is: a lower amount, its reference, pour
// ordre instead of the received payee, the payee's bank account, the payment account and the deferral.
// The received values stay as they came; the save writes only while the payment still awaits.
#include <QDialog>
#include <vector>

#include "ledrin/payments/awaiting_payments.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qor {
class TdmMain;
class TNumberEdit;
}  // namespace qor

namespace qor::ledrin::payments {

class TfrmDetailPaiementExterne : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kAide = 532;
    int HelpContext() const { return kAide; }
    TfrmDetailPaiementExterne(TdmMain& main, TdmPaiementsEnAttente& dm, QWidget* parent = nullptr);

    // Mode 1 modify, 2 view. False (messages 130, 131) when the payment is gone or validated.
    bool Preparer(int mode, std::int64_t paiement);
    // The OK button: true when the corrections were written.
    bool Valider();

    QLineEdit *edEtablissement, *edReference, *edRaisonSociale, *edNoCompte, *edDomiciliation;
    TNumberEdit* edMontant;
    // "Pour ordre", "Le destinaire".
    QComboBox *cbDestination, *cbComptePaiement;
    QCheckBox* cbDifferer;
    QPushButton *btOK, *btAnnuler;

    void AppliquerDestination();

  private:
    bool sepa() const;
    // The checks and questions of OK; fills the corrections to save when they pass.
    bool verifier(TCorrectionExterne& c);

    TdmMain& main_;
    TdmPaiementsEnAttente& dm_;
    int mode_ = 1;
    std::int64_t paiement_ = 0;
    int etabId_ = -1;
    TPaiementExterne recu_;
    std::vector<TLigneCompte> comptes_;
};

}  // namespace qor::ledrin::payments
