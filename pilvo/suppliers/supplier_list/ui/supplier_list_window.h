#pragma once
// "Fournisseurs": the suppliers shared by every establishment, with the current establishment's
// amounts for those it works with, read a page at a time. The user selects and sorts them (a word,
// an identifier, or an advanced selection), goes to a name, creates, changes, views and deletes a
// supplier through the supplier dialog, prints, extracts the list, and opens the mandating window on
// the current supplier. The various creditors ("00000A") are never changed nor deleted from here.
#include <QLineEdit>
#include <functional>
#include <memory>

#include "framework/advanced_selection.h"
#include "framework/ui/list_window.h"
#include "pilvo/suppliers/supplier_list/supplier_list_selection.h"
#include "pilvo/suppliers/suppliers.h"

namespace qor::pilvo::supplier_list {

// The list's columns as its statement returns them (the grid shows them in its own order).
namespace colonnes_fournisseurs {
constexpr int kId = 0, kNumero = 1, kRaisonSociale = 2, kCodePostal = 3, kVille = 4, kEngageEnCours = 5,
              kEngagePlusLiquide = 6;
}

class TfrmVisuFournisseurs : public TfrmModeleVisu {
    Q_OBJECT
  public:
    // What a deletion came to.
    enum class IssueSuppression { Supprime, Utilise, Echec };

    explicit TfrmVisuFournisseurs(QWidget* parent = nullptr);
    ~TfrmVisuFournisseurs() override;

    suppliers::TdmFournisseurs& Module() { return *dm_; }
    const CritereList& Criteres() const { return criteres_; }
    const OperateurList& Operateurs() const { return operateurs_; }
    const ConditionList& Conditions() const { return conditions_; }
    // What the list shows now: the selection and sort combos, the search text, the conditions.
    suppliers::TSelectionFournisseurs Selection() const;
    // The number to stand on after the next refresh; "-1" when the current row stays current.
    const QString& NumeroMemorise() const { return numeroMemorise_; }
    // The current supplier's number; "-1" when the list is closed or empty.
    QString NumeroCourant() const;
    // Moves the current row as the supplier dialog's navigator asks (0 first, 1 previous, 2 next,
    // 3 last), reading further pages as needed; the new row's code.
    QString Parcourir(int sens);
    // What the last print was handed: the selection × 10 + the sort, then the chosen rows' ids.
    const TabSelectionFournisseurs& SelectionMemorisee() const { return tabSelection_; }

    // The operations (public so that tests run them as the actions do).
    void Add() override;
    void Delete() override;
    void Modify() override;
    void View() override;
    void Print() override;
    void RefreshData() override;
    void cbSelectionChange();
    void Atteindre(const QString& texte);
    void MemoriserSelection();
    IssueSuppression SuppFournisseur(std::int64_t id);
    void DefinirCriteres();
    void ActionVoirMandatsExecute();
    // "Voir Reversements": the program's reversal window on the supplier's name at the user's level
    // for "ActionReversementDocuments"; without it the action stays disabled.
    using OuvertureReversements = std::function<void(const QString& fournisseur, TFormMode mode)>;
    static void SetOuvertureReversements(OuvertureReversements ouverture);
    void ActionVoirReversementsExecute();
    void ActionExtraireExecute();

    // What tests replace: the advanced-selection dialog (modal result, conditions edited), the
    // supplier dialog (mode, code in and out; modal result), the main window's status panel, and the
    // state of a main-window action (visible, enabled).
    using EditeurConditions = std::function<int(TfrmVisuFournisseurs&, ConditionList&)>;
    using DialogueFournisseur = std::function<int(suppliers::TdmFournisseurs&, int mode, QString& code)>;
    using PanneauEtat = std::function<void(const QString&)>;
    struct EtatAction {
        bool visible = false;
        bool enabled = false;
    };
    using ActionPrincipale = std::function<EtatAction(const QString& nom)>;
    void SetEditeurConditions(EditeurConditions f) { editeur_ = std::move(f); }
    void SetDialogueFournisseur(DialogueFournisseur f) { dialogue_ = std::move(f); }
    void SetPanneauEtat(PanneauEtat f) { panneau_ = std::move(f); }
    void SetActionPrincipale(ActionPrincipale f);

    QLineEdit* edRecherche = nullptr;
    QAction* ActionVoirMandats;
    QAction* ActionVoirReversements;
    QAction* ActionExtraire;

  protected:
    void Preview() override {}
    void dsGrilleVisuDataChange() override;
    void ResizeRule() override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    std::unique_ptr<suppliers::TdmFournisseurs> dm_;
    std::unique_ptr<TdmSelectionsAvancees> selections_;
    OperateurList operateurs_;
    CritereList criteres_;
    ConditionList conditions_;
    QString cleSelection_;
    QString numeroMemorise_ = QStringLiteral("-1");
    TabSelectionFournisseurs tabSelection_;
    EditeurConditions editeur_;
    DialogueFournisseur dialogue_;
    PanneauEtat panneau_;
    ActionPrincipale actionPrincipale_;
    bool remplissage_ = false;
    // The modifiers of the user's last click or key in the grid, and whether the rows now selected
    // were chosen with Ctrl or Shift (a plain click or arrow only moves the current row).
    Qt::KeyboardModifiers geste_;
    bool lignesChoisies_ = false;

    bool vide() const;
    QString texteCourant(const QString& colonne) const;
    void presenterColonnes();
    void afficherEtat(const QString& texte);
    int dialogue(int mode, QString& code);
    TFormMode niveau(const QString& action) const;
};

}  // namespace qor::pilvo::supplier_list
