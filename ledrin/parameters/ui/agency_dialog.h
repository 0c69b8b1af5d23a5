#pragma once
// "Paramètres agence comptable": the accounting agency's identity and attachments, its Treasury
// account and keeper, its cheque and card slips with the school quarters, direct debit with its
// schedule, online payment with its liaison accounts, and the accounts of expenses paid before
// authorisation. The checks run in a fixed order, each bringing its tab forward and focusing its
// field; the dialog fills the store's save record and leaves every write to `TdmParamAgence`.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTabWidget>
#include <memory>

#include "framework/establishments.h"
#include "framework/form_modes.h"
#include "framework/ui/date_edit.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/parameters/agency_store.h"

namespace qor::ledrin::parameters {

class TfrmParamAgence : public QDialog {
    Q_OBJECT
  public:
    TfrmParamAgence(TdmMain& dm, const SessionContext& contexte, TFormMode mode, QWidget* parent = nullptr);
    // Opens the dialog on the program's data module and session, modally; editable at level 3 only.
    static void ShowCreateModal(TFormMode mode, QWidget* parent = nullptr);

    void ChargerDonnees();
    // The checks in order: true when all pass (the first failing one shows its message, brings its
    // tab forward and focuses its field).
    bool ControlerSaisie();
    // The save; true when committed (a refusal is shown and the dialog stays open).
    bool ValiderSaisie();
    // OK: the checks, then the save; the dialog closes once committed.
    void btOKClick();
    // The quarters' ranks from their start dates.
    static std::array<int, 3> CalculerRangsTrimestres(const std::array<QDate, 3>& debuts);
    // The RIB held in an IBAN: bank, branch, account and key joined by blanks; abroad the 30
    // characters after the country code and check digits.
    static QString RibDepuisIban(const QString& iban, QChar codeMetropole);

    int ContexteAide() const { return contexteAide_; }
    // What the save was given last (tests read it).
    const SaisieParamAgence& DerniereSaisie() const { return saisie_; }
    TdmParamAgence& Store() { return store_; }

    // Field handlers a user's actions run.
    void chbPrelevementClick();
    void chbGestionGlobaliseeClick();
    void chbTelepaiementClick();
    void chbBordereauClick(int ligne);  // 0 Trésor, 1 Carte, 2 CCP
    void edTitulaireExit();
    void medICSChange();
    void medICSExit();
    void medIbanChange();
    void cbIntituleClick();
    void ActionAjouterExecute();
    void ActionModifierExecute();
    void ActionSupprimerExecute();
    void ActionAjoutCpteExecute();
    void ActionSuppCpteExecute();
    void AfficherEcheances();
    void AfficherComptesLiaison();

    QLineEdit *edNumAgence, *edPatronyme;
    QTabWidget* pcParamAgence;
    QWidget *tsInfoGenerales, *tsCompteDepot, *tsEncaissements, *tsPrelevement, *tsTelepaiement, *tsAutres;
    // Informations générales
    QLineEdit *edAdresse1, *edAdresse2, *edCodePostal, *edVille, *edTelephone, *edTelecopie, *edEmail;
    QComboBox* cbMinistere;
    QLineEdit* edAbregeMinistere;
    QComboBox* cbAcademie;
    QLineEdit *edChefEtab, *edNomComptable, *edLibelleComptable, *edPatronymeAbrege;
    QGroupBox* gbCollectivite;
    QRadioButton *rbDepartement, *rbRegion, *rbAutreCollectivite;
    QLineEdit* edCollectivite;
    QComboBox* cbLibelle;
    // Compte dépôt
    QLineEdit *medIban, *edBic, *medRibTresor, *edTitulaire, *edCompensation, *edGuichetBdF, *edCodeRemettant, *medICS;
    QComboBox* cbIntitule;
    QLineEdit *medIbanTeneurCompte, *edCodique;
    QGroupBox* gbCCP;
    QLineEdit *medRibCCP, *edEmetteurCCP;
    QComboBox* cbLibelleCCP;
    // Encaissements
    QCheckBox *chbTresor, *chbCarte, *chbCCP;
    QComboBox *cbCompteTresor, *cbCompteCarte, *cbCompteCCP;
    QSpinBox *speNBTresor, *speNBCarte, *speNBCCP;
    TDateEdit *dtDateTrim1, *dtDateTrim2, *dtDateTrim3;
    // Prélèvement
    QCheckBox *chbGestion_Globalisee, *ChbCategorie_Revenu, *chbPrelevement, *chbAlerte;
    QGroupBox *gbComptesPrelevement, *gbEcheancier, *gbComptePaiement;
    QComboBox *cbComptePRLAV, *cbCompteREMB, *cbComptePRLV, *cbCompteREJET, *cbComptePAIEMENT;
    TNumberEdit* edMinPrelevement;
    QTableWidget* GrillVisuEcheancier;
    QPushButton *btAjouterEcheance, *btModifierEcheance, *btSupprimerEcheance;
    // Télépaiement
    QCheckBox* chbTelepaiement;
    QGroupBox* gbComptesTelepaiement;
    QComboBox* cbCompteTelepaiement;
    QTableWidget* GrillVisuCptesLiaison;
    QPushButton *btAjoutCpte, *btSuppCpte;
    // Autres
    QComboBox *cbDiversesDep, *cbMenuesDep;
    QCheckBox* RdbMethode;
    QPushButton *btOK, *btAnnuler, *btAide, *btFermer;

  private:
    void construire();
    void appliquerAcces(bool editable);
    void afficherCollectivite();
    void choisirCollectivite(SaisieCommune::Collectivite k);
    void remplirComptes(QComboBox* combo, const std::vector<TObjCbComptes>& comptes, std::int64_t choisi);
    void remplirTeneurs();
    void majOngletPrelevement();
    bool refus(QWidget* onglet, QWidget* focus, const QString& message);
    bool compteCombo(QWidget* onglet, QComboBox* combo, const QString& siVide, std::int64_t& id);
    bool controlerPrelevement();
    bool controlerTelepaiement();
    void remplirSaisie();
    void pcParamAgenceChange(int index);

    TdmMain& dm_;
    SessionContext contexte_;
    TEtablissement etablissement_;  // the agency the base's state queries are asked about
    TFormMode mode_;
    TdmParamAgence store_;
    ParamAgenceCharge charge_;
    ValeursAgence valeurs_;
    SaisieParamAgence saisie_;
    TListeEcheances echeances_;
    TListeComptesLiaison liaisons_;
    std::vector<TeneurCompte> teneurs_;
    bool collectiviteEditable_ = true;
    bool categorieAOuverture_ = false;
    bool avanceRetiree_ = false;  // direct debit unticked in the dialog: the advance account goes
    std::int64_t compteDiverses_ = -1, compteMenues_ = -1;
    std::int64_t compteTresor_ = -1, compteCarte_ = -1, compteCcp_ = -1;
    std::int64_t comptesPrelevement_[5] = {-1, -1, -1, -1, -1};
    std::int64_t compteTp_ = -1;
    int contexteAide_ = 921;
    bool chargement_ = false;
};

}  // namespace qor::ledrin::parameters
