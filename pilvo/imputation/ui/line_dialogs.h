#pragma once
// The imputation line dialogs: a small modal window to create, modify or view one budget line of an
// expense document, with the collapsible budget-line grid at the top, the grouped combo boxes
// (service, domain, activity and, for expenses paid before authorisation and liquidations, account)
// and the amount. The behaviour is the document kind's line entry (pilvo/imputation/line_entry.h);
// the dialog shows it and holds no query.
//   TFrmDetailImputation             the common window
//   TFrmDetailImputationEngagement   commitments (kind 4)
//   TFrmDetailImputationDAO          expenses paid before authorisation (kind 7)
//   TFrmDetailImputationLiquid       liquidations (kinds 6, 8 and 14)
//   TFrmDetailImputationAppro        supply orders (kind 3)
// `OuvrirDialogueLigneImputation` opens the dialog of a list's kind; it is what the imputation frame
// calls when no budget-line picker is attached to it.
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <memory>

#include "framework/ui/numeric_edit.h"
#include "pilvo/budget/ui/budget_line_grid.h"
#include "pilvo/budget/ui/combo_group.h"
#include "pilvo/budget/ui/imputation_frame.h"
#include "pilvo/imputation/line_entry.h"

namespace qor::pilvo::imputation {

// The grouped combo boxes of a dialog as its controller drives them.
class TGroupeFenetre : public TGroupeCombos {
  public:
    explicit TGroupeFenetre(budget::TPanelImputationRCBC& panneau);
    int NombreLignes() const override { return panneau_.NombreCombos(); }
    void AjouterLigne(int ligne, const QString& texte, const budget::TICRecord& record) override;
    void ViderLigne(int ligne) override { panneau_.ViderLigne(ligne); }
    void ViderTout() override { panneau_.ViderTout(); }
    void EffacerLigne(int ligne) override { panneau_.SelectId(ligne, -1); }
    int GetId(int ligne) const override { return panneau_.GetId(ligne); }
    budget::TReferenceTypes GetRenseignes() const override { return panneau_.GetRenseignes(); }
    void LireReferences(budget::TReferenceDatas& ref) const override { panneau_.LireReferences(ref); }
    void SelectId(int ligne, int id) override { panneau_.SelectId(ligne, id); }
    void ActiverLigne(int ligne, bool actif) override;
    bool LigneActive(int ligne) const override;
    void SetActif(bool actif) override { panneau_.setEnabled(actif); }
    void AppliquerActivation() override { panneau_.AppliquerActivation(); }

  private:
    budget::TPanelImputationRCBC& panneau_;
};

// The budget-line grid of a dialog.
class TGrilleFenetre : public TGrilleDocument {
  public:
    explicit TGrilleFenetre(budget::TGrilleImputationRCBC& grille) : grille_(grille) {}
    void Montrer(bool visible) override { grille_.setVisible(visible); }
    budget::TQORRestrictions& Restrictions() override { return grille_.QORRestrictions(); }
    int& ServiceId() override { return grille_.ServiceId(); }
    int& SerieId() override { return grille_.SerieId(); }
    int& EngagementId() override { return grille_.EngagementId(); }

  private:
    budget::TGrilleImputationRCBC& grille_;
};

class TFrmDetailImputation : public QDialog {
    Q_OBJECT
  public:
    // The dialog of the list's document kind (a supply order, a commitment, a liquidation or an
    // expense paid before authorisation; any other kind raises std::invalid_argument).
    TFrmDetailImputation(db::Connection& connexion, const ContexteSaisieLigne& contexte, budget::TImputationList& liste,
                         QWidget* parent = nullptr);
    ~TFrmDetailImputation() override;

    // Opens on a line: 0 create, 1 modify, 2 view the line at the index. False for any other mode.
    bool Preparer(int mode, int index);
    TSaisieLigneImputation& Saisie() const { return *saisie_; }

    budget::TGrilleImputationRCBC* spGrilleImputation;
    budget::TPanelImputationRCBC* pnlImputation;
    QFrame* Panel1;
    QLabel* Label1;
    TNombreCurrency* edMontant;
    QFrame* pnBoutons;
    QPushButton *btAppliquer, *btSuivant, *btOK, *btCancel, *btHelp;

  public slots:
    void reject() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::unique_ptr<TSaisieLigneImputation> saisie_;
    std::unique_ptr<TGroupeFenetre> groupe_;
    std::unique_ptr<TGrilleFenetre> grille_;
    void construire();
    void presenter();
    // Runs a post; a failure is shown in a warning box and keeps the dialog on the line.
    bool executer(const std::function<void()>& action);
    void valider();
    void appliquer();
    void suivant();
    void annuler();
    void grilleChoisie();
    void grilleOuverte();
    void toucheCombo(budget::TReferenceType type);
    void texteCombo(budget::TReferenceType type);
};

// One window class per document kind, as the documents name them; each opens through
// `ShowCreateModal`: the dialog for the mode (0 create, 1 modify, 2 view), the index given back (the
// line created or the last one shown), the result 1 OK or 2 Cancel (2 without showing anything for
// any other mode).
template <unsigned char... Genres>
class TFrmDetailImputationDe : public TFrmDetailImputation {
  public:
    using TFrmDetailImputation::TFrmDetailImputation;
    static int ShowCreateModal(int mode, int& index, budget::TImputationList& liste, db::Connection& connexion,
                               const ContexteSaisieLigne& contexte, QWidget* parent = nullptr);
};

int OuvrirDialogueLigneImputation(int mode, int& index, budget::TImputationList& liste, db::Connection& connexion,
                                  const ContexteSaisieLigne& contexte, QWidget* parent = nullptr);

// Gives a frame without budget-line picker the line dialogs of its document kind.
void BrancherDialoguesLigne(budget::TCadreImputation& cadre, db::Connection& connexion, const ContexteSaisieLigne& contexte);

using TFrmDetailImputationEngagement = TFrmDetailImputationDe<4>;
using TFrmDetailImputationDAO = TFrmDetailImputationDe<7>;
using TFrmDetailImputationLiquid = TFrmDetailImputationDe<6, 8, 14>;
using TFrmDetailImputationAppro = TFrmDetailImputationDe<3>;

template <unsigned char... Genres>
int TFrmDetailImputationDe<Genres...>::ShowCreateModal(int mode, int& index, budget::TImputationList& liste,
                                                       db::Connection& connexion, const ContexteSaisieLigne& contexte,
                                                       QWidget* parent) {
    if (!((liste.TypeDocument() == Genres) || ...))
        throw std::invalid_argument("line dialog of another document kind");
    return OuvrirDialogueLigneImputation(mode, index, liste, connexion, contexte, parent);
}

}  // namespace qor::pilvo::imputation
