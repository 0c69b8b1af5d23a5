#pragma once
// "Impression/Aperçu du budget": the choice of the document (the budget's list or its balance), of
// the presentation (global or detailed) and of the services (all, expenses, revenue, or the service
// of the view's current node), then the preview of that print.
#include <QDialog>

class QGroupBox;
class QLabel;
class QRadioButton;

namespace qor {
class TBoutonAide;
class TBoutonAnnuler;
class TBoutonOK;
}  // namespace qor

namespace qor::pilvo::budget_view {

class TdmBudget;
struct TInfoNode;

// What OK prints.
struct TChoixImpressionBudget {
    bool equilibre = false;
    bool detaillee = true;
    int selection = 0;  // 0 all, 1 expenses, 2 revenue, 3 the node's service
};

class TfrmImpApBudget : public QDialog {
    Q_OBJECT
  public:
    // `noeud`: the view's current node (not owned), null when the view has nothing to select;
    // `provisoire`: the establishment's budget is provisional (no balance yet).
    TfrmImpApBudget(TdmBudget& dm, const TInfoNode* noeud, bool provisoire, QWidget* parent = nullptr);

    TChoixImpressionBudget Choix() const;
    // OK: the print chosen goes to the preview, then the dialog closes.
    void Valider();

    QRadioButton* rbBudget;
    QRadioButton* rbEquilibre;
    QGroupBox* gbPresentation;
    QRadioButton* rbGlobalisee;
    QRadioButton* rbDetaillee;
    QGroupBox* gbServices;
    QRadioButton* rbTous;
    QRadioButton* rbDepenses;
    QRadioButton* rbRecettes;
    QRadioButton* rbSelection;
    QLabel* lbCode;
    QLabel* lbLibelle;
    TBoutonOK* btOK;
    TBoutonAnnuler* btAnnuler;
    TBoutonAide* btAide;

  private:
    TdmBudget& dm_;
    const TInfoNode* noeud_;
    bool serviceMontre_ = false;
    void majControles();
};

// Prints what the choice asks for into the preview (a failing query raises before any preview).
void ImprimerBudget(TdmBudget& dm, const TChoixImpressionBudget& choix, const TInfoNode* noeud,
                    QWidget* parent = nullptr);

// Creates the dialog for the node, shows it modally and frees it.
void AfficherImpressionBudget(TdmBudget& dm, const TInfoNode* noeud, QWidget* parent = nullptr);

}  // namespace qor::pilvo::budget_view
