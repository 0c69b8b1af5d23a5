#pragma once
// The detail windows of the waiting entries, one per family of kinds: mandates, expenses before
// authorisation (with cash-office and reversal mandates), the other automatic entries, and the
// re-imputation certificates with their account dialog. They share their modes, account combos with
// incremental search, the rejection panel, the new state and the walk with "Suivant"; every save is
// the data module's, in a transaction of its own that refuses an entry validated meanwhile.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <vector>

#include "ledrin/budget_exchange/entries/waiting_entries.h"

namespace qor::ledrin::budget_exchange {

class TfrmVisuEcritureAttente;

class TfrmDetailEcritureAttente : public QDialog {
    Q_OBJECT
  public:
    // `mode` 1 modify, 2 view; `lettres` the reason letters in button order.
    TfrmDetailEcritureAttente(TfrmVisuEcritureAttente& liste, int mode, const QString& lettres,
                              QWidget* parent = nullptr);

    // What closed the window: mrOk after a save, mrRetry when "Suivant" reached a row of another
    // family, mrCancel otherwise.
    int Resultat() const { return resultat_; }
    int Mode() const { return mode_; }
    // The help topic the help button opens.
    virtual int ContexteAide() const = 0;

    void BoutonOKClick();
    void btSuivantClick();
    void ChkRejetClick();

    // The item selected in a combo: its text is the item's text exactly; −1 for none.
    static std::int64_t IdCombo(const QComboBox* combo);
    static bool ComboSelectionne(const QComboBox* combo);
    // Fills a combo with the lines of a list, selecting its item.
    static void RemplirCombo(QComboBox* combo, const TdmVisuEcritureAttente::ListeComptes& liste);
    // Selects the first item starting with the number; none when there is none or no number.
    static void SelectionnerDebut(QComboBox* combo, const QString& numero);

    QFrame* pnEcriture;
    QLabel* lbService;
    QLabel* lbLibelleService;
    QComboBox* cbNature;
    QLabel* lbNcmpte;
    QComboBox* cbLiaison;
    QLabel* lbLiaison;
    QLabel* lbMontant;
    QLabel* lbHorsExtourne;
    QLabel* lbReference;
    QLabel* lbBordereau;
    QLabel* lbPiece;
    QLabel* lbLiquidation;
    QLabel* lbDisponible;
    QCheckBox* chkRejet;
    QGroupBox* gbMotif;
    std::vector<QRadioButton*> motifs;
    QLabel* lbCommentaire;
    QLineEdit* edCommentaire;
    QPushButton* btSuivant;
    QPushButton* btOk;
    QPushButton* btAnnuler;
    QPushButton* btFermer;

  protected:
    // Loads the list's current row.
    virtual void ChargerEcriture() = 0;
    // The checks and the save; true once stored (the window then closes with OK or walks on).
    virtual bool Enregistrer() = 0;
    // Whether this window shows a kind (a row of another kind ends the walk with Retry).
    virtual bool Montre(const QString& ecrcod) const = 0;

    void finir(int resultat);
    // Shared loading of the state: "RA" ticked and locked with its stored reason, "RC" ticked with the
    // accountant's reason, otherwise unticked; `choisissables` the letters the accountant may tick.
    void chargerEtat(const QString& etat, const QString& rejet, bool surExtourne, const QString& choisissables);
    // "RC" when rejected (kept "RA" when it was), "OK" otherwise.
    QString nouvelEtat() const;
    QString lettreMotif() const;
    QRadioButton* motif(QChar lettre) const;
    // The account combo's checks before a confirmation: a message and false when it has no item.
    bool exigerCompte(QComboBox* combo, const QString& incorrect, const QString& vide);
    void brancherRecherche(QComboBox* combo);
    void appliquerMode();
    void avertir(const QString& texte);

    TfrmVisuEcritureAttente& liste_;
    TdmVisuEcritureAttente& dm_;
    int mode_;
    int resultat_ = 2;  // mrCancel
    QString lettres_;
    QString etat_;  // the state the entry was loaded in
};

class TfrmDetailEcritureMandatement : public TfrmDetailEcritureAttente {
    Q_OBJECT
  public:
    TfrmDetailEcritureMandatement(TfrmVisuEcritureAttente& liste, int mode, QWidget* parent = nullptr);
    static int ShowCreateModal(TfrmVisuEcritureAttente& liste, const QString& titre, int mode);

    QLabel* lbFournisseur;
    QLabel* lbCompteFournisseur;
    QLabel* lbDomiciliation;
    QCheckBox* chkDematerialise;
    QLabel* lbFacture;
    QGroupBox* gbTiers;
    QLabel* lbTiers;
    QLabel* lbCompteTiers;
    QLabel* lbDomiciliationTiers;
    QGroupBox* gbPaiement;
    QComboBox* cbPaiement;
    QLabel* lbRoutePaiement;  // what the validation does with the payment on that account
    QCheckBox* chkDifferer;
    QCheckBox* chkDestinataire;
    QCheckBox* chkDisquette;

  protected:
    void ChargerEcriture() override;
    bool Enregistrer() override;
    bool Montre(const QString& ecrcod) const override { return ecrcod == QLatin1String("MD"); }
    int ContexteAide() const override { return 3311; }

  private:
    void proposerCompteLiaison();
    void montrerRoutePaiement();
};

class TfrmDetailEcritureDAO : public TfrmDetailEcritureAttente {
    Q_OBJECT
  public:
    TfrmDetailEcritureDAO(TfrmVisuEcritureAttente& liste, int mode, QWidget* parent = nullptr);
    static int ShowCreateModal(TfrmVisuEcritureAttente& liste, const QString& titre, int mode);

    QLabel* lbFournisseur;
    QLabel* lbCompteFournisseur;
    QLabel* lbDomiciliation;
    QLabel* lbFacture;
    QCheckBox* chkDematerialise;

  protected:
    void ChargerEcriture() override;
    bool Enregistrer() override;
    bool Montre(const QString& ecrcod) const override {
        return ecrcod == QLatin1String("AO") || ecrcod == QLatin1String("RG");
    }
    // A reversal mandate has a topic of its own.
    int ContexteAide() const override { return dm_.Courante().ecrcod == QLatin1String("MX") ? 3371 : 3312; }
};

class TfrmDetailEcritureAutomatique : public TfrmDetailEcritureAttente {
    Q_OBJECT
  public:
    TfrmDetailEcritureAutomatique(TfrmVisuEcritureAttente& liste, int mode, QWidget* parent = nullptr);
    static int ShowCreateModal(TfrmVisuEcritureAttente& liste, int aide, int mode, const QString& titre);

    QLabel* lbAvoir;
    int HelpContext() const { return aide_; }

  protected:
    void ChargerEcriture() override;
    bool Enregistrer() override;
    // The pages that open this window hold only its kinds.
    bool Montre(const QString&) const override { return true; }
    int ContexteAide() const override { return aide_; }

  private:
    void proposerCompteLiaison();
    int aide_ = 0;
};

// The nature account of one group of a certificate: the choice is kept by the certificate's window
// until its OK stores it with the decision.
class TfrmDetailCompteReimputation : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailCompteReimputation(TdmVisuEcritureAttente& dm, int mode, const QString& numeroRecu,
                                 QWidget* parent = nullptr);
    // The id chosen (−1 none) when the dialog closed with OK and an item selected; none otherwise.
    static std::optional<std::int64_t> ShowCreateModal(TdmVisuEcritureAttente& dm, const QString& titre, int mode,
                                                       const QString& numeroRecu, QWidget* parent);
    QComboBox* cbNature;
    QPushButton* btOk;
    QPushButton* btAnnuler;
};

class TfrmDetailEcritureReimputation : public TfrmDetailEcritureAttente {
    Q_OBJECT
  public:
    TfrmDetailEcritureReimputation(TfrmVisuEcritureAttente& liste, int mode, QWidget* parent = nullptr);
    static int ShowCreateModal(TfrmVisuEcritureAttente& liste, const QString& titre, int mode);

    QLabel* lbCertificat;
    QGroupBox* gbOrdreInitial;
    QTableWidget* grille;
    QLabel* lbAucuneIncidence;
    QAction* ActionModifierCompte;

    // The grid's current group: may its nature account be changed, and change it (the dialog).
    bool CompteModifiable(int ligne) const;
    void ModifierCompte(int ligne);
    const std::vector<TdmVisuEcritureAttente::GroupeReimputation>& Groupes() const { return groupes_; }

  protected:
    void ChargerEcriture() override;
    bool Enregistrer() override;
    bool Montre(const QString&) const override { return true; }
    int ContexteAide() const override { return 3351; }

  private:
    QString ecrcod_, fantnum_, frncert_, servcodeOrigine_, natureOrigine_;
    Currency total_;
    std::vector<TdmVisuEcritureAttente::GroupeReimputation> groupes_;
    std::vector<QString> numeros_, subdivisions_, ncmptes_;
    std::vector<TdmVisuEcritureAttente::ChangementCompte> changements_;
    void afficherGroupes();
};

}  // namespace qor::ledrin::budget_exchange
