#pragma once
// The pending receivables of one establishment, origin and nature: their list, the account given to
// the selected ones or to all (TfrmDetailCreanceEnAttente), and their validation.
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <vector>

#include "framework/session_context.h"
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

class TfrmVisuCreancesEnAttente : public QDialog {
    Q_OBJECT
  public:
    // `etablissements`: the user's establishments.
    TfrmVisuCreancesEnAttente(TdmMain& dm, const SessionContext& ctx, QStringList etablissements,
                              int mode = 3, QWidget* parent = nullptr);
    ~TfrmVisuCreancesEnAttente() override;

    // False (message 449 shown) when no establishment has pending receivables.
    bool Ouvert() const { return ouvert_; }
    void RefreshData();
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
    const std::vector<CreanceEnAttente>& Liste() const { return liste_; }

    QComboBox* cbEtablissement;
    QComboBox* cbOrigine;
    QComboBox* cbNature;
    QTableWidget* grille;
    QPushButton* btValider;
    QPushButton* btModifier;
    QPushButton* btVisualiser;
    QPushButton* btModifierTout;
    QPushButton* btImprimer;

  private:
    TdmMain& main_;
    SessionContext ctx_;
    std::unique_ptr<TdmCreancesEnAttente> dm_;
    ExecuteurDetail executeurDetail_;
    std::vector<CreanceEnAttente> liste_;
    int mode_;
    bool ouvert_ = false;
    bool chargement_ = false;

    void chargerOrigines();
    void modifierTout();
    void ouvrirDetail(bool modification);
    std::int64_t idCourant() const;
    QString origine() const;
    QString nature() const;
};

void RegisterPendingWindows();

}  // namespace qor::ledrin::pending_receivables
