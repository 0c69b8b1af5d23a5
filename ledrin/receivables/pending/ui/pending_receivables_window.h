#pragma once
// The pending receivables of one establishment, origin and nature: their list (a child window of the
// main window), the account given to the selected ones or to all (TfrmDetailCreanceEnAttente), and
// their validation.
#include <QComboBox>
#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <vector>

#include "framework/form_modes.h"
#include "framework/session_context.h"
#include "framework/ui/list_window.h"
#include "ledrin/receivables/pending/pending_receivables.h"

namespace qor::ledrin::receivables {
class TfrmDetailCreance;
}

namespace qor::ledrin::pending_receivables {

// The account dialog: one of the offered accounts, given in place to the receivables.
class TfrmDetailCreanceEnAttente : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailCreanceEnAttente(TdmCreancesEnAttente& dm, const QString& etablissement, const QString& origine,
                               const QString& nature, std::vector<std::int64_t> creances, QWidget* parent = nullptr);
    // OK: the account must be one of the lines (message 158); true once written.
    bool Enregistrer();

    QComboBox* cbCompte;
    QPushButton* btOK;

  private:
    TdmCreancesEnAttente& dm_;
    QString etablissement_, origine_, nature_;
    std::vector<std::int64_t> creances_;
    std::vector<TdmCreancesEnAttente::Compte> comptes_;
};

// The list of the pending receivables, a child window of the main window on the list template: the
// establishment in the selection row with the origin and, for pupils, the nature beside it; the
// template's Modifier, Visualiser, Imprimer and Actualiser, and its own "Modifier Tout" and
// "Valider", in its menu "Créances en attente", its pop-up menu and the main tool bar.
class TfrmVisuCreancesEnAttente : public TfrmModeleVisu {
    Q_OBJECT
  public:
    // The opener's: the program's main data module and session, the user's establishments.
    explicit TfrmVisuCreancesEnAttente(QWidget* parent = nullptr);
    // `etablissements`: the user's establishments.
    TfrmVisuCreancesEnAttente(TdmMain& dm, const SessionContext& ctx, QStringList etablissements,
                              int mode = fmReadWrite, QWidget* parent = nullptr);
    ~TfrmVisuCreancesEnAttente() override;

    // False (message 449 shown) when no establishment has pending receivables.
    bool Ouvert() const { return ouvert_; }
    void RefreshData() override;
    // "Valider", after confirmation 322; the number validated.
    int Valider();
    // "Imprimer": the report "CREANCES EN ATTENTE" of the selection, previewed.
    void Imprimer();
    // The account dialog for the selected rows (all when none is selected), run with `choix`.
    bool ModifierTout(std::int64_t compteId);
    // "Modifier" (Enter, double click): with several rows selected, "Modifier Tout"; otherwise the
    // receivable's detail window on the current row, whose "Suivant" saves and goes down the list.
    void Modifier();
    // "Visualiser": the detail window, read only, on the current row.
    void Visualiser();
    // Runs the detail window (exec() when not set); tests drive it.
    using ExecuteurDetail = std::function<int(receivables::TfrmDetailCreance&)>;
    void SetExecuteurDetail(ExecuteurDetail e) { executeurDetail_ = std::move(e); }
    TdmCreancesEnAttente& Module() { return *dm_; }

    // The grid as the user reads it: its rows, a row's shown text of a column (by field), the
    // current row (0-based, -1 none), and moving to a row.
    int NombreLignes() const;
    QString Cellule(int ligne, const QString& champ) const;
    int LigneCourante() const;
    void AllerLigne(int ligne);

    QComboBox* cbEtablissement = nullptr;  // the template's selection combo
    QComboBox* cbOrigine = nullptr;
    QComboBox* cbNature = nullptr;
    QAction* ActionModifierTout = nullptr;
    QAction* ActionValider = nullptr;

  protected:
    void Modify() override { Modifier(); }
    void View() override { Visualiser(); }
    void Print() override { Imprimer(); }
    void dsGrilleVisuDataChange() override;
    void ResizeRule() override;

  private:
    TdmMain& main_;
    SessionContext ctx_;
    std::unique_ptr<TdmCreancesEnAttente> dm_;
    ExecuteurDetail executeurDetail_;
    bool ouvert_ = false;
    bool chargement_ = false;

    void construire();
    void chargerOrigines();
    void modifierTout();
    void ouvrirDetail(bool modification);
    void presenterColonnes();
    std::vector<std::int64_t> selectionnees() const;
    QString origine() const;
    QString nature() const;
};

void RegisterPendingWindows();

}  // namespace qor::ledrin::pending_receivables
