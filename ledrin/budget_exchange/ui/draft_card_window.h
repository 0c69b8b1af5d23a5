#pragma once
// The window "Brouillard de fiche de compte": on the pages "Valeurs générales" and "Valeurs
// inactives", an account of the establishment with lines on no card, the table of its next card
// (carry-over, the entries seen from the account, the new balance, running balances on every row),
// its four totals, and the print of the same table. The table is built once per account chosen or
// refresh, never on a resize.
#include <QChar>
#include <memory>
#include <vector>

#include "framework/form_modes.h"
#include "framework/ui/child_window_host.h"
#include "ledrin/budget_exchange/draft_card.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTabBar;
class QTableView;

namespace qor::ledrin::budget_exchange {

class TModeleBrouillard;

class TfrmVisuBrouillard : public MergingChildWindow {
    Q_OBJECT
  public:
    explicit TfrmVisuBrouillard(QWidget* parent = nullptr, std::unique_ptr<TdmVisuBrouillard> dm = nullptr);
    ~TfrmVisuBrouillard() override;

    static TfrmVisuBrouillard* ShowCreate(const QString& caption, TFormMode mode);
    QList<QAction*> ToolBarActions() const override;

    // 0 general values, 1 inactive values: the accounts of the values, the first one chosen.
    void ChoisirOnglet(int onglet);
    // The table of the combo's account (empty without one); printing enabled with at least one row
    // beyond the carry-over and the balance.
    void AfficherBrouillard();
    // Reads the accounts again, keeping the chosen one when it is still there, and rebuilds.
    void Actualiser();
    void Imprimer();

    QComboBox* Comptes() const { return comptes_; }
    QTableView* Grille() const { return grille_; }
    QLabel* Total(int i) const { return totaux_[i]; }
    const std::vector<TLigneBrouillard>& Lignes() const { return lignes_; }
    const Tcompte* CompteChoisi() const;

    QAction* ActionImprimer;
    QAction* ActionActualiser;

  private:
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Leaving the account box: the account whose text it holds exactly, or none, and its table.
    void quitterComptes();
    std::unique_ptr<TdmVisuBrouillard> dm_;
    QChar valeurs_ = QLatin1Char('G');
    std::vector<Tcompte> listeComptes_;
    std::vector<TLigneBrouillard> lignes_;
    QTabBar* onglets_;
    QComboBox* comptes_;
    QTableView* grille_;
    TModeleBrouillard* modele_;
    QLabel* totaux_[4];
    QMenu* menu_;
    bool chargement_ = false;

    void chargerComptes(std::int64_t garder);
};

void RegisterDraftCardWindow();

}  // namespace qor::ledrin::budget_exchange
