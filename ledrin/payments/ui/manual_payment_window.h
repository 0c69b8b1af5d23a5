#pragma once
// A manual payment typed in the general accounts: an establishment's payment to one of its
// beneficiaries, a payee of one, or pour ordre, with its payment and liaison accounts. "Appliquer"
// saves one and empties the form for the next; each save runs in a transaction of its own, and a
// modification writes only while the payment awaits validation.
#include <QDialog>
#include <QStringList>
#include <functional>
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

// What the window remembers from one creation to the next for the program's run.
struct TSaisieMemorisee {
    QString etablissement, comptePaiement, reference;
};

class TfrmDetailPaiementManuel : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kAide = 533;
    int HelpContext() const { return kAide; }
    // `etablissements` the combo's lines "code - name" (the user's establishments).
    TfrmDetailPaiementManuel(TdmMain& main, TdmPaiementsEnAttente& dm, const QStringList& etablissements,
                             QWidget* parent = nullptr);

    // Mode 0 creation, 1 modification, 2 view. False (messages 130, 131) when the payment is gone or
    // validated.
    bool Preparer(int mode, std::int64_t paiement, const TSaisieMemorisee& memoire);
    // OK: saves and, on success, true (the window may close).
    bool Valider();
    // "Appliquer": saves and empties the form for the next payment.
    bool Appliquer();
    std::int64_t DernierPaiement() const { return paiement_; }
    const TSaisieMemorisee& Memoire() const { return memoire_; }

    QComboBox *cbEtablissement, *cbBeneficiaire, *cbDestination, *cbDestinataire, *cbComptePaiement,
        *cbCompteLiaison;
    TNumberEdit* edMontant;
    QLineEdit *edReference, *edPieces, *edModePaiement, *edNoCompte, *edDomiciliation;
    QCheckBox *cbDifferer, *cbOrdrePaiement;
    QPushButton *btAppliquer, *btOK, *btAnnuler, *btDetail;

    // The beneficiary window (tests answer it): mode 0 creation, 1 modification, 2 view; the id in and
    // out; its modal result.
    std::function<int(int mode, std::int64_t& id, const QString& nom, QString& etablissement)> editerBeneficiaire;
    // Run after each payment "Appliquer" saved, so that the list behind the dialog shows it at once.
    std::function<void(std::int64_t paiement)> apresAppliquer;
    // "Détail": the selected beneficiary shown or modified, or a new one of the typed name.
    void Detail();
    void ChangerEtablissement();
    void ChangerBeneficiaire();
    void AppliquerDestination();

  private:
    bool controler();
    // `journaliser`: a failure is written to the log (OK), or only shown (Appliquer).
    bool enregistrer(bool journaliser);
    QString codeEtablissement() const;
    std::int64_t idChoisi(const QComboBox* c, const std::vector<TLigneCompte>& l) const;
    bool divers() const;
    void afficherCoordonnees(const std::optional<TCoordonneesBancaires>& c);
    void selectionner(QComboBox* c, const std::vector<TLigneCompte>& l, std::int64_t id);
    void remplirBeneficiaires(std::int64_t choisi);
    // The payment accounts of the establishment with those functions, `choisi` selected when offered,
    // else the first.
    void remplirComptes(const QStringList& fonctions, std::int64_t choisi);

    TdmMain& main_;
    TdmPaiementsEnAttente& dm_;
    int mode_ = 0;
    std::int64_t paiement_ = 0;
    QString etablissement_, etablissementCharge_;
    // The stored payment as loaded (modification): its save compares it with the base.
    std::optional<TPaiementManuel> charge_;
    int etabId_ = -1;
    TSaisieMemorisee memoire_;
    std::vector<TLigneTiers> beneficiaires_, destinataires_;
    std::vector<TLigneCompte> comptes_, liaisons_;
    bool chargement_ = false;
};

}  // namespace qor::ledrin::payments
