#pragma once
// What the agency's and a paired establishment's parameter dialogs share: the identity and the
// collectivity, the Treasury account and its keeper, the cheque and card slips, direct debit with
// its schedule, online payment with its liaison accounts, and the accounts of expenses paid before
// authorisation; the checks of those tabs (each bringing its tab forward and focusing its field)
// and the filling of the store's save record. Each dialog orders the checks and saves through its
// own store.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/form_modes.h"
#include "framework/session_context.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/parameters/store_common.h"

namespace qor::ledrin::parameters {

class TfrmParamCommun : public QDialog {
    Q_OBJECT
  public:
    // The RIB held in an IBAN: bank, branch, account and key joined by blanks; abroad the 30
    // characters after the country code and check digits.
    static QString RibDepuisIban(const QString& iban, QChar codeMetropole);

    // The checks in order: true when all pass (the first failing one shows its message, brings its
    // tab forward and focuses its field).
    virtual bool ControlerSaisie() = 0;
    // The save; true when committed (a refusal is shown and the dialog stays open).
    virtual bool ValiderSaisie() = 0;
    // OK: the checks, then the save; the dialog closes once committed. Nothing in read-only mode.
    void btOKClick();
    int ContexteAide() const { return contexteAide_; }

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
    QTabWidget* pcParam;
    QWidget *tsInfoGenerales, *tsCompteDepot, *tsEncaissements, *tsPrelevement, *tsTelepaiement, *tsAutres;
    // Informations générales
    QLineEdit *edAdresse1, *edAdresse2, *edCodePostal, *edVille, *edTelephone, *edTelecopie, *edEmail;
    QLineEdit *edChefEtab, *edNomComptable, *edPatronymeAbrege;
    QGroupBox* gbCollectivite;
    QRadioButton *rbDepartement, *rbRegion, *rbAutreCollectivite;
    QLineEdit* edCollectivite;
    QComboBox* cbLibelle;
    // Compte dépôt
    QLineEdit *medIban, *edBic, *medRibTresor, *edTitulaire, *edCompensation, *edGuichetBdF, *edCodeRemettant, *medICS;
    QComboBox* cbIntitule;
    QLineEdit *medIbanTeneurCompte, *edCodique;
    // Encaissements
    QCheckBox *chbTresor, *chbCarte, *chbCCP;
    QComboBox *cbCompteTresor, *cbCompteCarte, *cbCompteCCP;
    QSpinBox *speNBTresor, *speNBCarte, *speNBCCP;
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

  protected:
    // `agence`: the agency's dialog (help topics, texts of the tabs).
    TfrmParamCommun(TdmMain& dm, const SessionContext& contexte, TFormMode mode, bool agence, QWidget* parent);

    // A bank field: its mask is set at loading, once the base's territory is known; the caret goes
    // to `caret` on a click into it while it is empty.
    static QLineEdit* ChampBancaire(int caret = 0);
    static void MasquerRib(QLineEdit* e, bool etranger);
    void AppliquerMasques();
    // The ICS as its mask shows it, blanks in place: what the ICS checks read by position.
    QString IcsSaisi() const;

    // ---- what each store answers ----
    virtual bool RibUnique(const QString& rib) = 0;
    // A catering annex hangs on the establishment: no direct-debit tab.
    virtual bool AnnexeSrhRattachee() = 0;
    virtual bool EncaissementsEnAttente() = 0;
    virtual bool TransfertsTelepaiement() = 0;
    virtual bool PrelevementsEffectues() = 0;
    virtual bool DebiteursAutorises() = 0;
    // The establishment whose accounts the direct-debit, reject and payment combos list.
    virtual QString EtabComptesPrelevement() const { return contexte_.etablissementId; }

    // Fills what both dialogs show from the stored values (`prelevementVisible`: its tab shows).
    void ChargerCommun(const ValeursCommunes& v, bool prelevementStocke, const TListeComptesLiaison& liaisons);
    // The direct-debit tab shown exactly when SEPA, a valid ICS and no catering annex allow it.
    void MajOngletPrelevement();
    void AppliquerAcces(bool editable);
    void RemplirComptes(QComboBox* combo, const std::vector<TObjCbComptes>& comptes, std::int64_t choisi);
    void RemplirComptesPrelevement(bool choisirStockes);
    void RemplirTeneurs(std::int64_t teneur);
    bool Ongletvisible(QWidget* onglet) const { return pcParam->isTabVisible(pcParam->indexOf(onglet)); }
    void MontrerOnglet(QWidget* onglet, bool visible) { pcParam->setTabVisible(pcParam->indexOf(onglet), visible); }

    // ---- the checks each dialog orders ----
    bool Refus(QWidget* onglet, QWidget* focus, const QString& message);
    bool CompteCombo(QWidget* onglet, QComboBox* combo, const QString& siVide, std::int64_t& id);
    bool ControleIdentite();       // chief, short name, collectivity
    bool ControleCompteDepot();    // bank identifiers, holder, ICS, keeper
    bool ControleComptesDao();     // both combos name one of their items
    // The Treasury and card slips, then accounts that differ (the postal one too when given).
    bool ControleBordereaux(bool avecCcp);
    bool ControlePrelevementComplet();  // global management, direct debit, switch-off, revenue categories
    bool ControleDaoCouple();      // petty expenses never alone, two different accounts
    bool ControleTelepaiement();
    // Direct debit kept with a blank ICS is given up, once the user agreed.
    bool ConfirmerSansIcs(bool icsVide);

    // The common part of the save record.
    void RemplirSaisieCommune(SaisieCommune& s);
    // A refusal or failure of the save, shown; the committed save's messages.
    bool ApresEnregistrement(const ResultatParam& r, SaisieCommune& s);

    void keyPressEvent(QKeyEvent* event) override;

    static QLineEdit* Champ(int longueur, bool majuscules = false);
    static QComboBox* ComboCompte();
    static void Avertir(const QString& texte);
    static bool Confirmer(const QString& texte);
    // A catalogue message's text, `defaut` when the catalogue lacks it.
    QString TexteCatalogue(int numero, const QString& defaut) const;
    static const QString& NouvelIntitule();
    // Shows a stored value in a field, the field widened when the value is longer than it allows.
    static void Montrer(QLineEdit* e, const QString& texte);

    TdmMain& dm_;
    SessionContext contexte_;
    TFormMode mode_;
    bool agence_;
    TEtablissement etablissement_;  // the establishment the base's state queries are asked about
    ValeursCommunes valeurs_;
    TListeEcheances echeances_;
    TListeComptesLiaison liaisons_;
    std::vector<TeneurCompte> teneurs_;
    bool collectiviteEditable_ = true;
    bool categorieAOuverture_ = false;
    bool prelevementStocke_ = false;
    bool avanceRetiree_ = false;  // direct debit unticked in the dialog: the advance account goes
    bool sansIcsConfirme_ = false;
    std::int64_t compteDiverses_ = -1, compteMenues_ = -1;
    std::int64_t compteTresor_ = -1, compteCarte_ = -1, compteCcp_ = -1;
    std::int64_t comptesPrelevement_[5] = {-1, -1, -1, -1, -1};
    std::int64_t compteTp_ = -1;
    std::int64_t ccpStocke_ = -1;  // the postal slip's stored account (agency)
    int nbCcpStocke_ = 0;
    bool ccpCoche_ = false;
    std::array<int, 6> aides_{};
    int contexteAide_ = 0;
    bool chargement_ = false;
    // Where each dialog adds its own fields.
    QVBoxLayout *colonneInfos_, *colonneDepot_, *colonneEncaissements_;
    QFormLayout* responsables_;

  private:
    void construire(bool agence);
    void afficherCollectivite();
    void choisirCollectivite(SaisieCommune::Collectivite k);
    bool controlerPrelevement();
    void pcParamChange(int index);
};

}  // namespace qor::ledrin::parameters
