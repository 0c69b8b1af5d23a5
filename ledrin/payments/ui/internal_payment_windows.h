#pragma once
// An internal payment awaiting validation and its lines: the payment window lists the lines, the line
// window edits one (reason, destination, payment account, amount, deferral). Nothing reaches the base
// before the payment window's OK, which writes every line in one transaction, only while the payment
// still awaits validation.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "framework/business_objects_payments.h"
#include "ledrin/payments/awaiting_payments.h"
#include "platform/text/currency.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qor {
class TdmMain;
class TNumberEdit;
}  // namespace qor

namespace qor::ledrin::payments {

class TfrmDetailLignePaiementInterne : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailLignePaiementInterne(TdmMain& main, TdmPaiementsEnAttente& dm, QWidget* parent = nullptr);

    // Mode 0 add, 1 modify, 2 view. False (messages 130, 131) when the stored line is gone or validated.
    bool Preparer(int mode, TLignePaiement& ligne, std::int64_t compteLiaison, Currency total,
                  const QString& etablissement, const QString& nomBeneficiaire);
    // The OK button: true when the line received the typed values.
    bool Valider();

    // Reasons in this order: "Compensation du comptable", "Opposition", "Cession de créances", "Autre".
    QComboBox* cbMotif;
    // "Pour ordre", "Le bénéficiaire", "Autre destinataire".
    QComboBox* cbDestination;
    QComboBox *cbDestinataire, *cbComptePaiement;
    TNumberEdit* edMontant;
    QLineEdit *edReference, *edModePaiement, *edNoCompte, *edDomiciliation, *edMontantTotal;
    // Whom and which establishment the line pays for, never editable.
    QLineEdit *edNomBeneficiaire, *edEtablissementLigne;
    QCheckBox *cbDifferer, *cbReglement;
    QPushButton *btDetail, *btOK, *btAnnuler;

    // The beneficiary window (tests answer it): mode 1 modification, 2 view; its modal result.
    std::function<int(int mode, std::int64_t id)> editerBeneficiaire;

    // The rules run when the reason, the destination or the payment account change, and when the
    // recipient combo is left.
    void AppliquerMotif();
    void AppliquerDestination();
    void SortieCompte();
    void SortieDestinataire();

    static constexpr int kAide = 5311;
    int HelpContext() const { return kAide; }

  private:
    void afficherCoordonnees(const std::optional<TCoordonneesBancaires>& c);
    void remplirComptes(const QStringList& fonctions);
    bool divers() const;

    TdmMain& main_;
    TdmPaiementsEnAttente& dm_;
    int mode_ = 0;
    TLignePaiement* ligne_ = nullptr;
    std::int64_t compteLiaison_ = 0, destinataire_ = 0, compte_ = 0;
    Currency total_;
    QString etablissement_, nomBeneficiaire_;
    int etabId_ = -1;
    std::vector<TLigneCompte> comptes_;
    std::vector<TLigneTiers> destinataires_;
    bool chargement_ = false;
};

class TfrmDetailPaiementInterne : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailPaiementInterne(TdmMain& main, TdmPaiementsEnAttente& dm, QWidget* parent = nullptr);
    ~TfrmDetailPaiementInterne() override;

    // Mode 1 modify, 2 view; `destinataireAModifier` the list's state of the payment's payee. False
    // (message 131) when nothing of the payment awaits validation any more.
    bool Preparer(int mode, std::int64_t paiement, bool destinataireAModifier);
    // The OK button: true when every line was written.
    bool Valider();

    QLineEdit *edEtablissement, *edMontant, *edCompteLiaison, *edReference, *edBeneficiaire;
    QCheckBox* cbDestAModifier;
    // "Lignes de paiement interne": its caption is underlined while the focus is in the list.
    QGroupBox* gbLignes;
    QTableWidget* lvLignes;
    QAction *ActionAjouter, *ActionModifier, *ActionVisualiser, *ActionSupprimer;
    QPushButton *btDetail, *btOK, *btAnnuler, *btFermer;
    // The beneficiary window (tests answer it): mode 1 modification, 2 view; its modal result.
    std::function<int(int mode, std::int64_t id)> editerBeneficiaire;
    // The line window (tests answer it): true on OK.
    std::function<bool(int mode, TLignePaiement& ligne, std::int64_t compteLiaison, Currency total,
                       const QString& etablissement, const QString& nomBeneficiaire)>
        editerLigne;

    static constexpr int kAide = 531;
    int HelpContext() const { return kAide; }

    void Ajouter();
    void Modifier(int ligne);
    void Supprimer(int ligne);
    Currency Somme() const;
    int NombreLignes() const { return static_cast<int>(lignes_.size()); }
    const TLignePaiement& Ligne(int i) const { return *lignes_[static_cast<std::size_t>(i)]; }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void remplirListe();
    void activerActions();
    // A double click on the list: on a row, or (row -1) on its empty part.
    void doubleClic(int row);

    TdmMain& main_;
    TdmPaiementsEnAttente& dm_;
    int mode_ = 1;
    std::int64_t paiement_ = 0, beneficiaire_ = 0, compteLiaison_ = 0;
    QString etablissement_, patronyme_, numeroBenef_, raisonSociale_;
    Currency montant_;
    std::vector<std::unique_ptr<TLignePaiement>> lignes_;
    QStringList supprimees_;
    // The lines that went through the line window: their number is shown as that window stored it.
    std::set<const TLignePaiement*> editees_;
    std::vector<std::pair<std::int64_t, Currency>> lues_;  // the awaiting lines as read
    EmpreinteEnregistrement empreinte_;                      // and what they held
};

// The bank account number of a line as the lists show it: the IBAN in groups of four under SEPA or
// without RIB, else the RIB as bank, branch, account and key (unsplit abroad or for the mode 99).
// A line edited in the line window holds its number where that window put it: the IBAN only under
// the installation's SEPA setting with the line's SEPA flag.
QString NumeroCompteAffiche(const TLignePaiement& l, bool editee = false);

}  // namespace qor::ledrin::payments
