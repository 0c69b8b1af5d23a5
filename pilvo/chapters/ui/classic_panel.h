#pragma once
// The classic imputation panel: a group box in which the user picks one budget line of the
// chapter-based budget, a chapter, then an account of that chapter, then (optionally) a management
// code, each shown with the credit still available on it (expense side) or still to collect
// (revenue side). It reads the base through TRequetesPanelImputation, shows no message and writes
// nothing.
//
// How an owner window uses it:
//   1. configure in this order: SetUtilisateurRestreint (only for a user with a chapter
//      restriction), SetCodeGestion, SetEtablissementId, SetTypeEtablissement, SetDepenseRecette;
//   2. Connecter(connection), Recharger(), SetEnabled(true);
//   3. to show a document's line: SelectImputation(id) on the expense side, SelectChapitreRef,
//      SelectCompteRef and SelectCodeGestion on the revenue side;
//   4. listen to ImputationChange (every change of chapter, account or code) and
//      UnknownCodeGestion (the user left the code combo on a code not in the list: the owner may
//      offer to create it);
//   5. read the choice: LigneChoisie() (budget line, chapter, account, code; -1 for what is not
//      chosen or does not exist), or the single getters below; report a missing level in its own
//      words. Deconnecter() before the connection goes.
// A failing query raises to the owner (and the application-wide handler) as every data read does.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <functional>
#include <memory>
#include <optional>

#include "pilvo/chapters/classic_panel_queries.h"

namespace qor::db {
class Connection;
}

namespace qor::pilvo::chapters {

// A combo of the panel: typed text completes from the items (handled by the panel), never by
// Qt's own completer; `maxSaisie` bounds what the user types, `majuscules` turns typed a-z into
// capitals.
class TComboPanel : public QComboBox {
    Q_OBJECT
  public:
    explicit TComboPanel(QWidget* parent = nullptr);
    int maxSaisie = 0;
    bool majuscules = false;

  signals:
    void TexteTape();
    void Sortie();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class TPanelImputation : public QGroupBox {
    Q_OBJECT
  public:
    enum Niveau { nvChapitre = 1, nvCompte = 2, nvCodeGestion = 3 };

    explicit TPanelImputation(QWidget* parent = nullptr);
    ~TPanelImputation() override;

    // ---- configuration ----
    void Connecter(db::Connection& connexion);
    void Deconnecter();
    void SetUtilisateurRestreint(int utilisateurId);
    void SetCodeGestion(bool visible);
    void SetEtablissementId(const QString& etablissementId);
    void SetTypeEtablissement(QChar type);
    void SetDepenseRecette(TDepenseRecette cote);
    void SetModeUtilisation(TModeUtilisation mode) { mode_ = mode; }
    void Recharger();
    void SetEnabled(bool enabled);
    // Each stores its value and reloads the lists.
    void SetSerieID(int serieId);
    void SetRestrictionAttenuation(bool on);
    void SetRestrictionOpCapital(bool on);

    TDepenseRecette DepenseRecette() const { return cote_; }
    TModeUtilisation ModeUtilisation() const { return mode_; }
    bool CodeGestion() const { return codeGestion_; }
    bool Enabled() const { return enabled_; }
    int SerieID() const { return filtres_.serieId; }
    bool RestrictionSerie() const { return filtres_.serieId != -1; }
    bool RestrictionAttenuation() const { return filtres_.attenuation; }
    bool RestrictionOpCapital() const { return filtres_.opCapital; }

    // ---- selection (each reloads the lower levels and raises ImputationChange) ----
    bool SelectImputation(int imputationId);
    void SelectChapitre(int chapitreId);
    void SelectCompte(int compteId);
    void SelectCodeGestion(int codeGestionId);
    void SelectChapitreRef(const QString& code);  // revenue side only
    void SelectCompteRef(int compteReferenceId);  // revenue side only

    // ---- the chosen line ----
    int GetChapitreId() const;
    int GetCompteId() const;
    int GetCodeGestionId() const;
    QString GetChapitreRefCode() const;
    int GetCompteRefId() const;
    int GetImputationId() const;
    TLigneChapitre LigneChoisie() const;
    QString GetDisponibleTexte(int niveau) const;
    QString GetCodeGestionTexte() const;
    bool GetCodeGestionEnabled() const;
    bool IsCompteGlobal() const;
    // Revenue side: the account lines but the class headings. Expense side: the reference accounts
    // the chapter may use. The panel owns the list; it stays valid until the next call.
    const TListePanel& GetListeComptes();
    void RemplirCodesGestion();

    TComboPanel* ComboChapitre() const { return combos_[0]; }
    TComboPanel* ComboCompte() const { return combos_[1]; }
    TComboPanel* ComboCodeGestion() const { return combos_[2]; }
    QLabel* Titre() const { return titre_; }

  signals:
    void ImputationChange();
    void UnknownCodeGestion();

  protected:
    virtual void DoUnknownCodeGestion() { emit UnknownCodeGestion(); }
    virtual void DoImputationChange() { emit ImputationChange(); }
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::unique_ptr<TRequetesPanelImputation> requetes_;
    TFiltresPanel filtres_;
    QChar lettreType_ = QLatin1Char('A');
    TDepenseRecette cote_ = Depense;
    TModeUtilisation mode_ = tLiquidInt;
    bool codeGestion_ = true;
    bool enabled_ = true;
    TListePanel listes_[3];
    TListePanel listeComptes_;
    TComboPanel* combos_[3];
    QLabel* libelles_[3];
    QLabel* dispos_[3];
    QLabel* titre_;
    QFrame* ligneVerticale_;
    QFrame* ligneHorizontale_;

    TRequetesPanelImputation& requetes() const;
    const TElementPanel* element(int niveau) const;
    void remplir(int niveau, TListePanel liste);
    void vider(int niveau);
    void positionner(int niveau, int index);
    int chercher(int niveau, const std::function<bool(const TElementPanel&)>& egal) const;
    void afficher(int niveau, const std::optional<Currency>& montant);
    void texteTape(int niveau);
    void sortie(int niveau);
    void changement(int niveau);
    void chapitreChange();
    void compteChange();
    void codeGestionChange();
    void placer();
};

}  // namespace qor::pilvo::chapters
