/*
 * Declares a picker in three layers over four helper widgets: the base owns layout, focus and
 * buttons, and its database heir ties the rows to a TChoixImputations. The rows and header belong
 * to the control but move into the entry window while Saisir runs. Hosts follow the picker through
 * std::function hooks, which may be left empty. They load with Charger, fill the services, then
 * either drive the lower rows on each state change or set cascadeAutomatique.
 */
#pragma once
// The budget-line picker: four stacked rows "Service", "Domaine", "Activité", "Compte", each a
// self-positioning combo box with the available amount of its choice, a collapsible header that
// opens the list of budget lines over the window, and a modal entry window with the amount and the
// buttons OK, Appliquer, Suivant, Annuler, Fermer and Aide.
//   TRCBCImputations      the control, its typing rules and its button protocol
//   TRCBCImputationsDB    fills the rows in cascade from the budget (TChoixImputations)
//   TRCBCImputationsDBE2  adds the refused service x domain / activity pairs; the documents' class
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <vector>

#include "framework/ui/expand_panel.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/standard_buttons.h"
#include "pilvo/budget/picker_model.h"
#include "pilvo/budget/ui/code_combo.h"

namespace qor::db {
class Connection;
}

namespace qor::pilvo::budget {

// The order is relied upon: ComboChange adds the row number to scService, so the four levels stay
// contiguous and in row order. scInit means the host should prepare a fresh entry: it follows
// Charger and an accepted Appliquer or Suivant.
enum TStateChange { scInit, scService, scDomaine, scActivite, scCompte, scGrille };
enum TValidOrigine { voOK, voApply, voNext };

// Stacks the four rows under a caption for the amounts. The account row can be hidden, or shown
// without an amount, and each change places the rows again.
class TRCBCPanelImputation : public QGroupBox {
    Q_OBJECT
  public:
    explicit TRCBCPanelImputation(QWidget* parent = nullptr);
    bool ShowCompte() const { return showCompte_; }
    void SetShowCompte(bool show);
    bool DispoCompte() const { return dispoCompte_; }
    void SetDispoCompte(bool dispo);
    QString DispoCaption() const { return caption_->text(); }
    void SetDispoCaption(const QString& caption) { caption_->setText(caption); }
    // The level runs from 0 for the service to 3 for the account and is not checked.
    TPanelComboDispo* Ligne(int niveau) const { return lignes_[niveau]; }
    TComboImputation* ComboService() const { return lignes_[0]->Combo(); }
    TComboImputation* ComboDomaine() const { return lignes_[1]->Combo(); }
    TComboImputation* ComboActivite() const { return lignes_[2]->Combo(); }
    TComboImputation* ComboCompte() const { return lignes_[3]->Combo(); }
    int MinHeight() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    TPanelComboDispo* lignes_[4];
    QFrame* cadre_;
    QLabel* caption_;
    // Kept as flags because MinHeight is needed before the panel is on screen, when the widget's
    // own visibility says nothing.
    bool showCompte_ = true, dispoCompte_ = true;
    void placer();
};

// A flat list whose rows are supplied from outside. Changing the account column empties it, so set
// the columns before filling.
class TRCBCGrilleImputations : public QWidget {
    Q_OBJECT
  public:
    explicit TRCBCGrilleImputations(QWidget* parent = nullptr);
    bool AvecCompte() const { return avecCompte_; }
    void SetAvecCompte(bool avec);
    QString DispoCaption() const { return dispoCaption_; }
    void SetDispoCaption(const QString& caption);
    QTreeWidget* Liste() const { return liste_; }

  private:
    QTreeWidget* liste_;
    bool avecCompte_ = false;
    QString dispoCaption_ = QStringLiteral("Disponible");
    void colonnes();
};

class TRCBCImputations;

// The frame of the modal entry: amount, buttons and the toggle for the list. It holds no rows of
// its own and passes clicks, F1 and its first display to the picker.
class TRCBCWinImputation : public QDialog {
    Q_OBJECT
  public:
    TRCBCWinImputation(TRCBCImputations& picker, int largeur);
    TNombreCurrency* Montant() const { return montant_; }
    QFrame* LigneMontant() const { return ligneMontant_; }
    QWidget* PanneauBoutons() const { return boutons_; }
    // "Lignes budgétaires": unfolds and folds the list of budget lines over the window.
    QToolButton* BasculeGrille() const { return bascule_; }
    TBoutonStandard* BoutonOK() const { return ok_; }
    TBoutonStandard* BoutonAppliquer() const { return appliquer_; }
    TBoutonStandard* BoutonSuivant() const { return suivant_; }
    TBoutonStandard* BoutonAnnuler() const { return annuler_; }
    TBoutonStandard* BoutonFermer() const { return fermer_; }
    TBoutonStandard* BoutonAide() const { return aide_; }
    int helpContext = 0;
    // The default button: Appliquer when visible and enabled, else OK.
    void ChoisirBoutonParDefaut();
    void PlacerBoutons();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // A plain reference: the picker must outlive the window, which it ensures by owning it and
    // destroying it in its destructor.
    TRCBCImputations& picker_;
    QWidget* boutons_;
    QToolButton* bascule_;
    QFrame* ligneMontant_;
    QLabel* libelleMontant_;
    TNombreCurrency* montant_;
    TBoutonStandard *ok_, *appliquer_, *suivant_, *annuler_, *fermer_, *aide_;
};

// Usable alone as a layout, with combo and list events that do nothing. The side decides much of
// the appearance: sRecette imposes the account row and tiMono, and refuses to hide the accounts.
class TRCBCImputations : public QFrame {
    Q_OBJECT
  public:
    explicit TRCBCImputations(QWidget* parent = nullptr);
    ~TRCBCImputations() override;

    TSide Utilisation() const { return utilisation_; }
    void SetUtilisation(TSide side);
    TTypeImputation TypeImputation() const { return typeImputation_; }
    void SetTypeImputation(TTypeImputation type);
    bool AfficheCompte() const { return afficheCompte_; }
    void SetAfficheCompte(bool affiche);
    bool AfficheGrille() const { return afficheGrille_; }
    void SetAfficheGrille(bool affiche);

    // Called through DeclencherEtat, which tolerates an empty function.
    std::function<void(TStateChange)> OnStateChange;
    // accept arrives true; setting it to false keeps the window open. montant is the amount as
    // entered at the time of the click.
    std::function<void(bool& accept, TValidOrigine origine, Currency montant)> OnValidate;
    int helpContext = 3243;

    // As with any QWidget, the answer is false while the whole control is disabled, whatever was
    // set for the combo.
    bool GetServiceEnabled() const;
    void SetServiceEnabled(bool e);
    void SetDomaineEnabled(bool e);
    void SetActiviteEnabled(bool e);
    void SetCompteEnabled(bool e);
    void SetMontantEnabled(bool e);
    // The amount lives in the entry window, which exists from construction on, so it can be set
    // before Saisir.
    void SetMontant(Currency montant);
    Currency Montant() const;
    // 0 enables (shows), 1 disables (hides), anything else leaves the button.
    void SetEtatBoutons(int ok, int appliquer, int suivant);
    void SetVisibiliteBoutons(int ok, int appliquer, int suivant, int annuler, int fermer);
    // Shows the picker in its entry window; the window's modal result.
    int Saisir(const QString& caption);

    TRCBCPanelImputation* Panneau() const { return panneau_; }
    TRCBCGrilleImputations* Grille() const { return grille_; }
    TExpandPanel* Entete() const { return entete_; }
    TRCBCWinImputation* Fenetre() const { return fenetre_.get(); }
    // The row owning a combo (0 service ... 3 account), -1 for any other.
    int NiveauDe(const QObject* combo) const;

    // ---- operations the database heirs override ----
    virtual void AfficherGrille(bool afficher);
    virtual void ComboChange(TComboImputation* combo);
    virtual void ComboExit(TComboImputation* combo);
    virtual void BoutonClick(TBoutonStandard* bouton);
    virtual void GrilleClick();
    virtual void AideClick();
    virtual void ViderServices();
    virtual void ViderDomaines();
    virtual void ViderActivites();
    virtual void ViderComptes();
    void FocusService() { focus(0); }
    void FocusDomaine() { focus(1); }
    void FocusActivite() { focus(2); }
    void FocusCompte() { focus(3); }
    void FocusMontant();
    void DeclencherEtat(TStateChange origine) {
        if (OnStateChange) OnStateChange(origine);
    }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool restreint_ = false;  // rows fold and restrict typed characters
    void viderLigne(int niveau);
    // Lets the window's showEvent reach fenetreVisible without making it public.
    friend class TRCBCWinImputation;
    void fenetreVisible();

  private:
    TSide utilisation_ = sDepense;
    TTypeImputation typeImputation_ = tiMono;
    bool afficheCompte_ = true, afficheGrille_ = true;
    TExpandPanel* entete_;
    // Its parent changes: the top-level window while unfolded, this control otherwise.
    TRCBCGrilleImputations* grille_;
    TRCBCPanelImputation* panneau_;
    std::unique_ptr<TRCBCWinImputation> fenetre_;
    // Combo waiting for the focus until the window is shown; null when none is waiting.
    TComboImputation* focusEnAttente_ = nullptr;
    // True only during the fold made when the control is disabled; it turns an unfold request into
    // a fold.
    bool repliInterne_ = false;
    void appliquerColonnes();
    void placer();
    void focus(int niveau);
};

// Keeps each combo, its offered lines and the choice in choix_ in step. Filling, emptying and
// selecting should go through these methods: writing to a combo directly would break the match
// between its indexes and the lines.
class TRCBCImputationsDB : public TRCBCImputations {
    Q_OBJECT
  public:
    TRCBCImputationsDB(db::Connection& connexion, QWidget* parent = nullptr);

    TChoixImputations& Choix() { return *choix_; }
    const TImputation& Imputation() const { return choix_->Imputation(); }
    // Non-null only during GrilleClick, so it is meant to be read while handling scGrille.
    const TGrilleItem* GrilleItem() const { return grilleItem_; }

    // Hooks asked to create a typed domain or activity (the reference windows plug in here).
    std::function<void(const QString& code)> OnCreateDom;
    std::function<void(const QString& code)> OnCreateAct;
    // Called at each filling of a row, before the lines are taken. recharger holds the caller's
    // wish and can be changed either way to force or skip a reread.
    std::function<void(TRefreshOrigine, bool& recharger)> OnBeforeRefresh;
    // Refills the rows below a new choice and selects the lines of a pick in the list of budget
    // lines, for hosts that do not drive the cascade themselves.
    bool cascadeAutomatique = false;
    // Used by the cascade after a choice. Accounts require a budget only if they are also part of
    // the budget keys, and a pick in the list refills the rows without requiring one.
    bool budgetExigeCascade = true;

    void Charger(bool avecDonnees);
    void RemplirServices(bool budgetExige, bool viderInferieurs, bool recharger);
    void RemplirDomaines(bool budgetExige, bool viderInferieurs, bool recharger);
    void RemplirActivites(bool budgetExige, bool viderInferieurs, bool recharger);
    void RemplirComptes(bool budgetExige, bool recharger);
    void RemplirGrille(bool avecCompatibilite);
    // The Select methods set a choice without cascade or notification. -1 clears the row, and an
    // id that is not offered raises EUnknownElement, so fill the row first.
    void SelectServiceId(int id) { selectionnerId(nvService, id); }
    void SelectDomaineId(int id) { selectionnerId(nvDomaine, id); }
    void SelectActiviteId(int id) { selectionnerId(nvActivite, id); }
    void SelectCompteId(int id) { selectionnerId(nvCompte, id); }
    void SelectServiceCode(const QString& code, bool accepterInconnu) { selectionnerCode(nvService, code, accepterInconnu); }
    void SelectDomaineCode(const QString& code, bool accepterInconnu) { selectionnerCode(nvDomaine, code, accepterInconnu); }
    void SelectActiviteCode(const QString& code, bool accepterInconnu) { selectionnerCode(nvActivite, code, accepterInconnu); }
    void SelectCompteCode(const QString& code, bool accepterInconnu) { selectionnerCode(nvCompte, code, accepterInconnu); }
    const TServiceItem* GetServiceItem() const { return choix_->ServiceChoisi(); }
    const TDomaineItem* GetDomaineItem() const { return choix_->DomaineChoisi(); }
    const TActiviteItem* GetActiviteItem() const { return choix_->ActiviteChoisie(); }
    const TCompteItem* GetCompteItem() const { return choix_->CompteChoisi(); }

    void ComboChange(TComboImputation* combo) override;
    void ComboExit(TComboImputation* combo) override;
    void GrilleClick() override;
    void AfficherGrille(bool afficher) override;
    void ViderServices() override;
    void ViderDomaines() override;
    void ViderActivites() override;
    void ViderComptes() override;

  protected:
    std::unique_ptr<TChoixImputations> choix_;
    bool grilleAffichee_ = false;

  private:
    // Lines offered per level, parallel to the combo items: combo index i is lignes_[niveau][i],
    // whose index field leads to the element in choix_.
    std::vector<LigneOfferte> lignes_[4];
    const TGrilleItem* grilleItem_ = nullptr;
    // Above zero while a choice is made by program; ComboChange then neither cascades nor
    // notifies.
    int selectionEnCours_ = 0;
    void remplir(NiveauImputation niveau, bool budgetExige, bool viderInferieurs, bool recharger);
    void selectionnerId(NiveauImputation niveau, int id);
    void selectionnerCode(NiveauImputation niveau, const QString& code, bool accepterInconnu);
    void selectionner(NiveauImputation niveau, int ligne);
    void suivreCascade(NiveauImputation niveau);
};

// Turns on the pairs in choix_ and the typing restriction on all rows, and widens the entry window
// from 620 to 630.
class TRCBCImputationsDBE2 : public TRCBCImputationsDB {
    Q_OBJECT
  public:
    TRCBCImputationsDBE2(db::Connection& connexion, QWidget* parent = nullptr);
    // The text as displayed, which may be a typed code that matches no offered line;
    // GetServiceItem and its siblings give the actual choice.
    QString GetServiceTexte() const { return Panneau()->ComboService()->currentText(); }
    QString GetDomaineTexte() const { return Panneau()->ComboDomaine()->currentText(); }
    QString GetActiviteTexte() const { return Panneau()->ComboActivite()->currentText(); }
    QString GetCompteTexte() const { return Panneau()->ComboCompte()->currentText(); }
    void FermerGrille();
};

}  // namespace qor::pilvo::budget
