#pragma once
// The management window of the decisions of one kind ("Gestion des DBM": information, vote and
// inscription d'office tabs; "Gestion des décisions de l'ordonnateur": its one tab), each tab a tree
// of the decisions by state and the grid of the selected node's operation lines, and the validation
// wizard. The window holds the kind's W_FLAGS flag from its opening to its closing (its management
// session owns it); every action runs in the session's transaction, committed only when the print or
// the wizard completed.
#include <QDialog>
#include <functional>
#include <memory>

#include "framework/ui/child_window_host.h"
#include "pilvo/budget_decisions/decision_management.h"

class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace qor {
class DatasetTableModel;
}

namespace qor::pilvo::budget_decisions {

class TfrmVisuDBMValid : public MergingChildWindow {
    Q_OBJECT
  public:
    ~TfrmVisuDBMValid() override;

    // Opens the management window of the kind (0 authorising-officer decisions, 1 DBMs) or brings it
    // forward. Null when the user stopped or the flag is busy (told).
    static TfrmVisuDBMValid* ShowCreate(int nature, const QString& titre);
    // The window over a session that already holds its flag (the opener and tests).
    TfrmVisuDBMValid(std::unique_ptr<TdmGestionDBM> session, const QString& titre, QWidget* parent = nullptr);

    QList<QAction*> ToolBarActions() const override { return outils_; }
    TdmGestionDBM& Session() { return *session_; }

    // The dialogs, replaced by tests: each answers its modal result.
    using Dialogue = std::function<int(TDBMInfos&)>;
    Dialogue assistantValidation, resultatCA, resultatAC;

    QTabWidget* pcMain;
    QTreeWidget* arbres[4];
    QTableView* grilles[4];
    QAction* ActionValidation;
    QAction* ActionEditCA;
    QAction* ActionResultCA;
    QAction* ActionEditAC;
    QAction* ActionResultatAC;
    QAction* ActionModifOperation;
    QAction* ActionRafraichir;
    QAction* ActionRafraichirGrille;

    // The selected node's record (null for a plain node) and the tab of the decision type shown.
    TDBMInfos* Selection() const;
    int OngletCourant() const;
    // Selects the first node whose label starts with `libelle` in the current tab.
    bool Selectionner(const QString& libelle);
    void RafraichirArbre();
    void ActiverActions();

    void Valider();
    void EditerCA();
    void EditerAC();
    void SaisirResultatCA();
    void SaisirResultatAC();
    void ModifierOperation();

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    std::unique_ptr<TdmGestionDBM> session_;
    std::unique_ptr<db::Query> grille_;
    DatasetTableModel* modele_ = nullptr;
    QList<QAction*> outils_;
    QAction* separateurArbre_ = nullptr;   // in the trees' pop-up, before the refresh
    QAction* separateurGrille_ = nullptr;  // in the grids' pop-up, before the refresh
    QAction* separateurMenu_ = nullptr;    // in the window's menu, before the refresh
    std::vector<std::unique_ptr<TDBMInfos>> infos_[4];  // one list per tab
    void remplirArbre(int onglet);
    void chargerGrille();
    QTreeWidgetItem* ajouter(int onglet, QTreeWidgetItem* parent, const QString& libelle, std::unique_ptr<TDBMInfos> infos);
    bool controlerDesequilibres();
};

class TfrmAssistValidDBM : public QDialog {
    Q_OBJECT
  public:
    TfrmAssistValidDBM(TdmGestionDBM& session, const TDBMInfos& infos, QWidget* parent = nullptr);
    ~TfrmAssistValidDBM() override;
    // 1 when the decision was validated (in the caller's transaction).
    static int ShowCreateModal(TdmGestionDBM& session, TDBMInfos& infos);

    int Numero() const { return numero_; }
    QDate DateValidation() const { return date_; }

    QStackedWidget* pages;
    QLabel* lbTexte;
    QPushButton* btEditer;
    QPushButton* btPrecedent;
    QPushButton* btSuivant;
    QPushButton* btTerminer;
    QPushButton* btAnnuler;
    QPushButton* btFermer;
    QTableView* grilleContributions = nullptr;
    void Suivant();
    void Precedent();
    void Editer();
    void Terminer();
    // The page names in their order, once those that do not apply are removed.
    QStringList Pages() const { return noms_; }
    int PageCourante() const;
    void reject() override;

  private:
    TdmGestionDBM& session_;
    TDBMInfos infos_;
    int numero_;
    QDate date_;
    QStringList noms_;
    bool lettreImprimee_ = false;
    bool termine_ = false;
    std::unique_ptr<db::Query> contributions_;  // the per-service grid of "Page_Contrib", when shown
    void activer();
    QString remplacer(QString texte) const;
};

// The openers of "ActionDOGestion" and "ActionDBMGestion".
void RegisterDecisionManagementWindows();

}  // namespace qor::pilvo::budget_decisions
