#pragma once
// What an imputation line dialog does, without its widgets: it edits the lines of a document's
// `TImputationList` in place through its kind's controller. Create appends a line (counted as
// removed until it is posted), post stores the choice into it, Cancel takes an unposted new line
// out again; Apply posts and starts a further line, Next posts and moves to the following one.
//   TSaisieLigneImputation  the common behaviour and the presentation the dialog shows
//   TSaisieEngagement       commitments (kind 4)
//   TSaisieDAO              expenses paid before authorisation (kind 7)
//   TSaisieLiquidation      liquidations (kinds 6, 8 and 14)
//   TSaisieAppro            supply orders (kind 3)
// `NouvelleSaisie` gives the entry of a document kind.
#include <QString>
#include <functional>
#include <memory>

#include "pilvo/budget/imputation_lines.h"
#include "pilvo/imputation/commitment_controllers.h"
#include "pilvo/imputation/expense_controllers.h"

namespace qor::pilvo::imputation {

// Who enters the line, where.
struct ContexteSaisieLigne {
    QString etablissementId;
    int restrictionServiceId = 0, restrictionDomaineId = 0, restrictionActiviteId = 0;
};

using TGrilleDocument = TGrilleLignes;

class TSaisieLigneImputation {
  public:
    enum TModeDialogue { mdCreation = 0, mdModification = 1, mdVisualisation = 2 };

    // What the dialog shows for the current mode.
    struct Presentation {
        QString titre;
        bool appliquerVisible = false, suivantVisible = false, suivantActif = false, okVisible = true;
        bool okParDefaut = false, montantActif = true;
        QString libelleAnnuler = QStringLiteral("Annuler");
    };

    TSaisieLigneImputation(db::Connection& connexion, const ContexteSaisieLigne& contexte, budget::TImputationList& liste,
                           std::unique_ptr<TCustomRecetteControler> controleur);
    virtual ~TSaisieLigneImputation();
    TSaisieLigneImputation(const TSaisieLigneImputation&) = delete;
    TSaisieLigneImputation& operator=(const TSaisieLigneImputation&) = delete;

    // The dialog's combos and grid (not owned; they outlive the entry's use).
    void Brancher(TGroupeCombos& groupe, TGrilleDocument* grille);
    // The amount edit of the dialog.
    std::function<Currency()> LireMontant;
    std::function<void(Currency)> EcrireMontant;

    // Opens on a line: create (a new line is appended), modify or view the line at the index.
    // False for any other mode (nothing done).
    bool Ouvrir(int mode, int index);
    void Valider();    // OK: post the line
    void Appliquer();  // post, then start a further new line
    void Suivant();    // post, then the following line
    void Annuler();    // a new line never posted is taken out of the list
    // A row picked in the budget-line grid: its budget line, service, domain and activity ids.
    void ChoisirDansGrille(int imputation, int service, int domaine, int activite);
    // The grid is being opened: its restrictions for the document.
    virtual void OuvrirGrille();
    // The budget lines whose activities are not offered again: every line's in create mode, every
    // other line's in modify mode, none in view mode.
    void Exclure(QStringList& ids) const;

    const Presentation& Affichage() const { return presentation_; }
    int Mode() const { return mode_; }
    int Index() const { return index_; }
    budget::TUneLigneImputation* Courante() const { return courante_; }
    budget::TImputationList& Liste() const { return liste_; }
    TCustomRecetteControler& Controleur() const { return *controleur_; }
    int DomaineMemorise() const { return domaineMemorise_; }
    // Whether the group shows the account row.
    virtual bool AvecCompte() const { return false; }

  protected:
    // The kind's set-up of the controller, once the group is known.
    virtual void preparer() {}
    virtual void avantLecture(TCustomRecetteControler& c);
    virtual void donneesExternes(budget::TReferenceDatas& r);
    virtual void apresEnregistrement(const budget::TReferenceDatas& r) = 0;
    virtual void avantRemplissage(budget::TReferenceType, budget::TReferenceDatas&) {}
    void presetMontant();
    void resterRetiree();
    void ruleServiceGrille();

    db::Connection& connexion_;
    ContexteSaisieLigne contexte_;
    budget::TImputationList& liste_;
    std::unique_ptr<TCustomRecetteControler> controleur_;
    TGroupeCombos* groupe_ = nullptr;
    TGrilleDocument* grille_ = nullptr;
    int mode_ = mdCreation;
    int index_ = -1;
    budget::TUneLigneImputation* courante_ = nullptr;
    int domaineMemorise_ = -1;
    Currency montantInitial_;
    Presentation presentation_;

  private:
    void lier();
    void avantInsertion();
    void avantEnregistrement(budget::TReferenceDatas& r);
    void finEnregistrement(budget::TReferenceDatas& r);
    void majSuivant();
};

class TSaisieEngagement : public TSaisieLigneImputation {
  public:
    TSaisieEngagement(db::Connection& connexion, const ContexteSaisieLigne& contexte, budget::TImputationList& liste);

  protected:
    explicit TSaisieEngagement(db::Connection& connexion, const ContexteSaisieLigne& contexte, budget::TImputationList& liste,
                               std::unique_ptr<TCustomRecetteControler> controleur);
    void preparer() override;
    void avantLecture(TCustomRecetteControler& c) override;
    void apresEnregistrement(const budget::TReferenceDatas& r) override;
};

class TSaisieAppro : public TSaisieEngagement {
  public:
    TSaisieAppro(db::Connection& connexion, const ContexteSaisieLigne& contexte, budget::TImputationList& liste);
    void OuvrirGrille() override;

  protected:
    void preparer() override;
    void apresEnregistrement(const budget::TReferenceDatas& r) override;
};

class TSaisieDAO : public TSaisieLigneImputation {
  public:
    TSaisieDAO(db::Connection& connexion, const ContexteSaisieLigne& contexte, budget::TImputationList& liste);
    bool AvecCompte() const override { return true; }
    void OuvrirGrille() override;

  protected:
    TSaisieDAO(db::Connection& connexion, const ContexteSaisieLigne& contexte, budget::TImputationList& liste,
               std::unique_ptr<TCustomRecetteControler> controleur);
    void preparer() override;
    void avantLecture(TCustomRecetteControler& c) override;
    void donneesExternes(budget::TReferenceDatas& r) override;
    void apresEnregistrement(const budget::TReferenceDatas& r) override;
    void avantRemplissage(budget::TReferenceType type, budget::TReferenceDatas& r) override;
};

class TSaisieLiquidation : public TSaisieDAO {
  public:
    TSaisieLiquidation(db::Connection& connexion, const ContexteSaisieLigne& contexte, budget::TImputationList& liste);
    void OuvrirGrille() override;

  protected:
    void preparer() override;
    void avantRemplissage(budget::TReferenceType type, budget::TReferenceDatas& r) override;
};

// The entry of the list's document kind: 3 supply order, 4 commitment, 6, 8 and 14 liquidation,
// 7 expense paid before authorisation; nullptr for any other kind.
inline bool SaisieLignePour(unsigned char genre) {
    return genre == 3 || genre == 4 || genre == 6 || genre == 7 || genre == 8 || genre == 14;
}
std::unique_ptr<TSaisieLigneImputation> NouvelleSaisie(db::Connection& connexion, const ContexteSaisieLigne& contexte,
                                                       budget::TImputationList& liste);

}  // namespace qor::pilvo::imputation
