#pragma once
// The beneficiary window, its payee window and the same-account dialog. Every check of the bank data
// made before a beneficiary or a payee is kept lives here; the statements are TdmBeneficiaire's. The
// beneficiary is saved with its payees in one transaction, committed only when every step passed.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

#include "framework/business_objects_payments.h"
#include "ledrin/payments/beneficiaries.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QAction;

namespace qor {
class TdmMain;
}

namespace qor::ledrin::payments {

// A beneficiary looked for by its number and gone (deleted on another workstation): logged and told,
// before the caller's own message.
void AvertirBeneficiaireIntrouvable(TdmMain& main, const QString& numero);

// The bank fields both windows share: mode, IBAN, BIC, RIB, bank name and the hidden SEPA box, laid
// out by the year's SEPA switch and the mode's classification.
class TGroupeBancaire {
  public:
    TGroupeBancaire(QWidget* parent, TdmBeneficiaire& dm);

    QComboBox* cbModePaiement;
    QLineEdit *edIban, *edBic, *edRib, *edDomiciliation;
    QLabel *lbRib, *lbDomiciliation;
    QCheckBox* cbSepa;

    void RemplirModes(int modeId);
    // The id of the selected mode, 0 when none; its classification, 0 when none.
    int ModeId() const;
    QString ModeLibelle() const;
    int Classement() const;
    bool ModeSelectionne() const;
    // The text typed in the mode combo matches no line.
    bool ModeSaisiInconnu() const;
    // RIB and IBAN as kept: letters and digits only.
    QString Rib() const;
    QString Iban() const;
    void SetRib(const QString& rib);
    void SetIban(const QString& iban);
    // Visibility and enabling by the year's SEPA switch (`sepaAnnee`) and the mode's classification.
    void ActiverCoordonnees(bool sepaAnnee);
    void AppliquerMasques(int modeId);
    // The mode chosen differs from the one remembered: bank name from a postal mode, then the layout.
    void ModeChange(bool sepaAnnee);
    // The RIB the IBAN holds, put in the RIB field.
    void RibDepuisIban();
    // RIB, mode, bank name, IBAN and BIC emptied.
    void Vider();

  private:
    TdmBeneficiaire& dm_;
    std::vector<TModePaiementLigne> modes_;
    int modeMemorise_ = 0;
    friend class TfrmDetailBeneficiaire;
    friend class TfrmDetailDestinataire;
};

// Whether to go on after the bank checks, and how: refused (stay, message shown), emptied (saved
// without bank data), or accepted.
enum class TResultatBanque { Refuse, Vide, Accepte };

// One run of the IBAN, BIC and RIB checks of the typed values, shared by both windows. `ibanVerifie`
// says whether the IBAN check ran; messages are shown as the user answers them.
TResultatBanque ControlerCoordonnees(TGroupeBancaire& b, bool verifierIban, QWidget* focusRib);

class TfrmBeneficiairesDeMemeRib : public QDialog {
    Q_OBJECT
  public:
    // `genre` "B" beneficiaries, "D" payees; `lignes` the names (town) holding the account.
    TfrmBeneficiairesDeMemeRib(const QString& genre, const QString& compte, const QStringList& lignes,
                               QWidget* parent = nullptr);
    static constexpr int kAide = 514;
    QLineEdit* edRib;
    QTableWidget* grille;
    QPushButton *btIgnorer, *btAnnuler, *btAide;
};

class TfrmDetailDestinataire : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailDestinataire(TdmMain& main, TdmBeneficiaire& dm, QWidget* parent = nullptr);
    // Mode 0 adds, 1 modifies; `index` the payee's place in the beneficiary's list (-1 for a new one).
    void Preparer(int mode, TDestinataire& destinataire, const TBeneficiaire& beneficiaire, int index);
    // The OK button: true when the payee received the typed values.
    bool Valider();

    QComboBox* cbRaison;
    static constexpr int kAide = 515;
    QLineEdit* edVille;
    std::unique_ptr<TGroupeBancaire> banque;
    QPushButton *btOK, *btAnnuler, *btAide;
    // The same-account question (tests answer it): the dialog's modal result.
    std::function<int(const QString& compte, const QStringList& lignes)> demanderMemeCompte;

  private:
    TdmMain& main_;
    TdmBeneficiaire& dm_;
    TDestinataire* dest_ = nullptr;
    const TBeneficiaire* benef_ = nullptr;
    int index_ = -1;
};

class TfrmDetailBeneficiaire : public QDialog {
    Q_OBJECT
  public:
    // `etablissements` the combo's lines "code - name" (the user's establishments).
    TfrmDetailBeneficiaire(TdmMain& main, TdmBeneficiaire& dm, const QStringList& etablissements,
                           QWidget* parent = nullptr);
    ~TfrmDetailBeneficiaire() override;

    // Mode 0 creation, 1 modification, 2 view. False when the beneficiary is not found: the warning
    // naming it by `numero` (its id when no number is given), then message 94.
    bool Preparer(int mode, std::int64_t id, const QString& nomInitial, const QString& etablissement,
                  const QString& numero = QString());
    // Shows the window; passes back the id and establishment (see Preparer).
    static int ShowCreateModal(TdmMain& main, TdmBeneficiaire& dm, const QStringList& etablissements, int mode,
                               std::int64_t& id, const QString& nomInitial, QString& etablissement,
                               const QString& numero = QString());
    // The OK button: true when the window closed with everything saved.
    bool Valider();

    TBeneficiaire& Beneficiaire() const { return *benef_; }
    QString EtablissementRetour() const { return etabRetour_; }

    QComboBox* cbEtablissement;
    QLineEdit *edNoBeneficiaire, *edRaison, *edAdresse1, *edAdresse2, *edCodePostal, *edVille;
    QTabWidget* pcDetailBenef;
    std::unique_ptr<TGroupeBancaire> banque;
    QTableWidget* sgDestinataires;
    QAction *ActionAjouter, *ActionModifier, *ActionSupprimer;
    QLineEdit *edCAGlobal, *edCAAvecOrdo, *edCACptes443, *edCAAutresCptes;
    QPushButton *btOK, *btAnnuler, *btFermer, *btAide;
    // The help context of the page shown: 511 "Général", 512 "Destinataires", 513 "Chiffre d'Affaires".
    int HelpContext() const;
    // The payee window and the same-account question (tests answer them).
    std::function<bool(int mode, TDestinataire& d, const TBeneficiaire& b, int index)> editerDestinataire;
    std::function<int(const QString& compte, const QStringList& lignes)> demanderMemeCompte;

    // The recipients' actions on the grid's row `ligne` (the n-th payee not deleted).
    void Ajouter();
    void ModifierDestinataire(int ligne);
    void SupprimerDestinataire(int ligne);

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    // The payees' actions as the grid's current row allows them.
    void ActiverActions();
    enum class Etape { Refus, Reste, Fait };
    // The checks and questions of OK before a creation or a modification, the beneficiary filled from
    // the form; the data module saves it once they pass.
    Etape Creer();
    Etape Modifier();
    Etape ControlesBancaires();
    bool MemeCompte(std::int64_t id);
    void RemplirGrille();
    int IndexDeLigne(int ligne) const;
    QString CodeEtablissement() const;

    TdmMain& main_;
    TdmBeneficiaire& dm_;
    int mode_ = 0;
    std::unique_ptr<TBeneficiaire> benef_;
    QString etabRetour_;
    QString raisonChargee_, etabCharge_;
    // What the save compares: the beneficiary's row and payees as this window loaded them.
    EmpreinteEnregistrement empreinte_;
};

}  // namespace qor::ledrin::payments
