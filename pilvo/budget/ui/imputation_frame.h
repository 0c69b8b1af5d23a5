#pragma once
// The imputation frame every document split over budget lines embeds: the document's lines
// (service, domain, activity, account, amount, available credit) with their total, the actions to add,
// change, view and delete a line through the budget-line picker's entry window, and the checks a line
// meets while it is entered (overrun of the picked line, accounts compatible with every line, one
// account for all lines, reserved activities).
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "framework/ui/numeric_edit.h"
#include "pilvo/budget/frame_rules.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/budget/ui/budget_line_picker.h"

namespace qor::pilvo::budget {

class TCadreImputation : public QWidget {
    Q_OBJECT
  public:
    enum Action { acAjout = 0, acModification = 1, acVisualisation = 2 };
    static constexpr int kModeVisualisation = 2;

    TCadreImputation(db::Connection& connexion, const QString& etabId, QWidget* parent = nullptr);
    ~TCadreImputation() override;

    void Initialiser(int mode, unsigned char typeDocument, TRCBCImputationsDBE2* picker);
    void InitColonnes(unsigned char typeDocument);
    void AfficherLignes();
    void MajActions();
    static void ViderListe(TImputationList& liste);

    void ChargerLigneDansSaisie(bool budgetExige, bool budgetExigeComptes, bool lecture);
    void PreparerNouvelleLigne(bool domainePrecedent, bool budgetExige, bool budgetExigeComptes);
    void MajBoutonsSaisie();
    void EnregistrerLigne(Currency montant);
    bool Depassement(bool modification, Currency montant);
    RequeteComptes GetComptesSQL(const QString& nouveauDomaine, const QString& nouvelleActivite,
                                 const QString& ancienDomaine, const QString& ancienneActivite);
    bool ControleComptes() const { return pilvo::budget::ControleComptes(*lignes_); }
    bool ActivitesPrefixees(const QString& prefixe, bool toutes) const {
        return pilvo::budget::ActivitesPrefixees(*lignes_, prefixe, toutes);
    }

    // The usual wiring of the picker for documents that enter lines in its window: a new line
    // takes the first line's service, a changed or viewed line is loaded, and a validated line is
    // checked against the credit (refused, or questioned for a SPECIAL user) then stored.
    void BrancherSaisie(bool budgetExige, bool utilisateurSpecial);

    void Ajouter();
    void Modifier();
    void Visualiser();
    void Supprimer();
    void DoubleClic();

    TImputationList& Lignes() { return *lignes_; }
    TImputationList& LignesPrecedentes() { return *precedentes_; }
    QTreeWidget* Liste() const { return liste_; }
    TNombreCurrency* Total() const { return total_; }
    QAction* ActionAjouterImputation() const { return ajouter_; }
    QAction* ActionModifierImputation() const { return modifier_; }
    QAction* ActionSupprimerImputation() const { return supprimer_; }
    QAction* ActionVisualiserImputation() const { return visualiser_; }
    // The buttons under the list: "Ajouter...", "Modifier...", "Supprimer", "Visualiser...".
    const QList<QToolButton*>& BoutonsLignes() const { return boutons_; }
    int IndexCourant() const { return index_; }
    Action ActionCourante() const { return action_; }
    bool LectureSeule() const { return mode_ == kModeVisualisation; }

    bool colonnesEgales = false;
    bool sansTotal = false;
    std::function<void()> OnAfterSuppression;
    // The line dialog of the document kind, for documents without a picker (their own windows).
    std::function<int(Action action, int& index, TImputationList& lignes)> OuvrirDialogueLigne;
    // The document's own checks of a line validated in the picker, run instead of the frame's: true
    // lets the frame store the line.
    std::function<bool(Currency montant)> ControleLigne;
    // The document's own refusal of an add while the supply order has no series yet (its message and
    // where the focus goes), given instead of the frame's question.
    std::function<void()> RefusSansSerie;
    // What the picked budget line still offers, the line's earlier amount in the document added back
    // when the line is being changed.
    Currency DisponibleSaisie(bool modification) const;
    // An overrun met by a line: a SPECIAL user may go on with OK, told by how much the line goes past
    // the credit (`depassement`); anyone else is refused with the message alone.
    bool AccepterDepassement(const QString& message, Currency depassement) const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    db::Connection& connexion_;
    QString etabId_;
    int mode_ = 0;
    TRCBCImputationsDBE2* picker_ = nullptr;
    std::unique_ptr<TImputationList> lignes_, precedentes_;
    TUneLigneImputation* courante_ = nullptr;
    int index_ = -1;
    Action action_ = acAjout;
    bool budgetExige_ = true, special_ = false;
    QGroupBox* groupe_;
    QTreeWidget* liste_;
    QLabel* libelleTotal_;
    TNombreCurrency* total_;
    QAction *ajouter_, *modifier_, *supprimer_, *visualiser_, *modifierCompte_;
    QList<QToolButton*> boutons_;
    void placer();
    void surligner(int index);
    int ouvrirSaisie(Action action, const QString& caption);
    void preparerSaisie();
    void valider(bool& accepte, Currency montant);
};

}  // namespace qor::pilvo::budget
