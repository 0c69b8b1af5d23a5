#pragma once
// The account-card window: on the tabs "Valeurs Générales" and "Valeurs Inactives", the tree of the
// accounts and their cards (presentation "Compte") or of the edition dates (presentation "Date"),
// the grid of the card selected with its running balances, and the account's last card. Editing
// prints the waiting lines as the account's next card, stored only once printed.
#include <QChar>
#include <exception>
#include <memory>

#include "framework/form_modes.h"
#include "framework/ui/child_window_host.h"
#include "ledrin/ledger/account_cards.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QRadioButton;
class QTabBar;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qor {
class TExpandPanel;
}

namespace qor::ledrin::ledger {

class TfrmVisuFicheCompte : public MergingChildWindow {
    Q_OBJECT
  public:
    explicit TfrmVisuFicheCompte(QWidget* parent = nullptr, std::unique_ptr<TdmVisuFicheCompte> dm = nullptr,
                                 TFormMode mode = fmReadOnly);
    ~TfrmVisuFicheCompte() override;

    static TfrmVisuFicheCompte* ShowCreate(const QString& caption, TFormMode mode);
    void SetFormMode(TFormMode mode);
    QList<QAction*> ToolBarActions() const override;

    void ChoisirOnglet(int onglet);  // 0 general, 1 inactive values
    void ChoisirPresentation(bool parDate);
    void ConstruireArbre();
    void Selectionner(QTreeWidgetItem* item);
    void ActionEditerExecute();
    // Rebuilds the tree and selects the second-level node of these identifiers (-1: none).
    void ActualiserArbre(std::int64_t compteId, std::int64_t ficheId);

    QTreeWidget* Arbre() const { return arbre_; }
    QTableWidget* Grille() const { return grille_; }
    QLabel* DerniereFiche() const { return derniere_; }
    TExpandPanel* PanneauDerniereFiche() const { return panneauDerniere_; }
    QComboBox* Classes() const { return classes_; }
    QAction* ActionEditer;
    QAction* ActionReEditer;
    QAction* ActionActualiser;
    // The window's own menu "Fiches de compte": the three commands, in the main window's menu bar
    // while the window is the active child.
    QMenu* MenuFiches;

  protected:
    // Enter in the class list goes on to the grid.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::unique_ptr<TdmVisuFicheCompte> dm_;
    TFormMode mode_ = fmReadOnly;
    QChar valeurs_ = QLatin1Char('G');
    bool parDate_ = false;
    QTabBar* onglets_;
    QRadioButton* parCompte_;
    QRadioButton* parDateBouton_;
    QComboBox* classes_;
    QTreeWidget* arbre_;
    QLabel* titre_;
    QLabel* derniere_;
    TExpandPanel* panneauDerniere_;
    QTableWidget* grille_;
    std::vector<TNoeudFiches> donnees_;
    bool chargement_ = false;

    const TNoeudFiches* noeud(QTreeWidgetItem* item) const;
    // Typing in the class list: the first class that begins with the text, shown whole, nothing rebuilt.
    void afficher(const TGrilleFiche& g);
    static void journaliserEchecCreation(const std::exception& e);
    // Fills the last-card panel and the grid with a card (a stored one, or the waiting one); true
    // when a waiting card holds at least one movement.
    bool afficherCarte(const account_cards::TnoeudCompte& carte);
};

}  // namespace qor::ledrin::ledger
