#pragma once
// "Visualisation du budget": the current establishment's budget, read only, on two tabs. "Arbre": the
// tree Budget > Dépenses / Recettes > services > domains, beside it what lies below the selected node
// (services, or the budget lines of a service or of a domain) and a grid of its totals. "Tableau": one
// flat table of services or of budget lines, by side or for one service, at the global or detailed
// level, with a box to jump to a service and the budget's totals. Its actions print (the print
// dialog), reread everything and, at full rights, would open the budget transfer, a window this build
// does not hold yet: that action stays disabled.
#include <QStringList>
#include <memory>
#include <vector>

#include "framework/form_modes.h"
#include "framework/ui/child_window_host.h"
#include "pilvo/budget_view/budget_data.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qor::pilvo::budget_view {

class TfrmVisuBudget : public MergingChildWindow {
    Q_OBJECT
  public:
    // On the given module (a new one on the session's establishment when null).
    TfrmVisuBudget(QWidget* parent, TFormMode mode, std::unique_ptr<TdmBudget> dm = nullptr);
    ~TfrmVisuBudget() override;

    // The one budget view: shown again when it exists, else created at that access level.
    static TfrmVisuBudget* OuvrirVisuBudget(TFormMode mode);

    QList<QAction*> ToolBarActions() const override;
    QAction* Action(const QString& name) const;
    TdmBudget& Module() { return *dm_; }

    // ---- "Arbre" ----
    // Rereads everything: tree, service lists, table and totals; the root is selected again.
    void Actualiser();
    // Fills the list, its title and its totals for the node (null: the list is emptied).
    void SelectionnerNoeud(QTreeWidgetItem* item);
    // The double-click or Enter on a list line: the matching service or domain node is selected.
    void Descendre(int ligne);
    // The hint of a node (the status bar shows it while the mouse is over it).
    QString IndiceNoeud(QTreeWidgetItem* item) const;
    QTreeWidgetItem* Noeud(const QString& chemin) const;  // "Budget/Dépenses/AP/PEDA"

    // ---- "Tableau" ----
    void ChoisirSelection(int index);  // "Tout", "Les dépenses", "Les recettes", "Un service"
    void ChoisirNiveau(int index);     // "Niveau global", "Niveau détail"
    // A service typed or chosen: its code part (ignoring case) or its whole line.
    void ChoisirService(const QString& texte);
    // "A&tteindre le service": the box and the table move to the service whose code was typed.
    void Atteindre(const QString& texte);

    // The node printing starts from: the tree's on "Arbre", the table line's on "Tableau".
    const TInfoNode* NoeudCourant() const;
    void Imprimer();

    QTabWidget* onglets;
    QTreeWidget* arbre;
    QLabel* titreListe;
    QTableWidget* liste;
    QTableWidget* totauxArbre;
    QComboBox* cbSelection;
    QComboBox* cbService;
    QComboBox* cbNiveau;
    QComboBox* cbAtteindre;
    QTableWidget* tableau;
    QTableWidget* totauxTableau;
    QMenu* MenuBudget;

  protected:
    // Enter on a list line goes down as a double-click does.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::unique_ptr<TdmBudget> dm_;
    std::unique_ptr<TNoeudArbre> modele_;
    std::vector<TServiceListe> services_;
    QStringList ids_;  // the service reference of each line of the two service combos
    std::vector<TLigneTableau> lignes_;
    std::vector<const TInfoNode*> lignesListe_;
    QList<QAction*> actions_;
    TFormMode mode_;
    bool chargement_ = false;

    QAction* creerAction(const QString& name, const QString& caption, const QString& hint);
    const TNoeudArbre* noeud(QTreeWidgetItem* item) const;
    void construireArbre();
    void remplirServices();
    void remplirTableau();
    void colonnesTableau();
    void totauxDuTableau();
    void changerOnglet(int index);
};

}  // namespace qor::pilvo::budget_view
