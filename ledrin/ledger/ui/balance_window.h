#pragma once
// The balance window: for the current establishment, the tree of classes and accounts that have
// lines and, for the node selected, the figures TdmBalances computes, on two tabs (general and
// inactive values) in two presentations (Total, Détail). Printing and extraction start from here.
// The windows of the documents behind an account are reached through the links the program sets
// (mandates, revenue, reduction and reversal orders, receivables); without a link an action stays
// disabled.
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "framework/form_modes.h"
#include "framework/ui/child_window_host.h"
#include "ledrin/ledger/balances.h"

class QAction;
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

class TfrmBalances : public MergingChildWindow {
    Q_OBJECT
  public:
    // On the given data module (the program's, on its current establishment, when null).
    explicit TfrmBalances(QWidget* parent = nullptr, std::unique_ptr<TdmBalances> dm = nullptr);
    ~TfrmBalances() override;

    // The one balance window: shown again when it exists, else created with the caption and mode.
    static TfrmBalances* ShowCreate(const QString& caption, TFormMode mode);

    void SetFormMode(TFormMode mode);
    QList<QAction*> ToolBarActions() const override;

    void ConstruireArbre();
    void ViderArbre();
    void RefreshData();
    // Value kind 'G' / 'I' (the tab) and presentation 'G' Total / 'D' Détail.
    void ChoisirValeurs(QChar valeurs);
    void ChoisirPresentation(QChar presentation);
    // Selects a node and fills the grid for it (null: nothing selected, grid empty).
    void Selectionner(QTreeWidgetItem* item);

    void ActionEditerExecute();
    // Extraction to `chemin` in the format (0 dBase, 1 XML); ActionExtraire asks for both first.
    void Extraire(const QString& chemin, int format);

    QChar Valeurs() const { return valeurs_; }
    QChar Presentation() const { return presentation_; }
    QTreeWidget* Arbre() const { return arbre_; }
    QTableWidget* Grille() const { return grille_; }
    QAction* Action(const QString& name) const;
    // The window's own menu "Balance", merged into the main window's menu bar while it is active.
    QMenu* MenuBalance = nullptr;

    // "Voir Mandats": `chercher` gives, for a general account (its COMPTE_CG_ID), the label of the
    // budget account that carries mandated liquidations (empty: none); `ouvrir` opens the mandates
    // window on that label. Without a link the action stays disabled.
    struct LienMandats {
        std::function<QString(const QString& compteCgId)> chercher;
        std::function<void(const QString& libelle)> ouvrir;
    };
    static void SetLienMandats(LienMandats lien);
    // The links to the documents behind an account of the general values: `existe` tells whether the
    // account (its COMPTE_CG_ID) carries some; `ouvrir` opens their window on the account's line
    // (number " - " label) of the current establishment; `visible`, when given, whether the action is
    // offered at all (hidden, it is disabled too). Without a link the action stays disabled.
    // "Voir Créances": live receivable versions on a class 4 account, in the receivables list.
    // "Voir &Ordres de Paiements": payments on an edited order on a class 2, 4 or 5 account, in the
    // order history. "Voir E&ncaissements": validated receipts on a class 2, 4 or 5 account, in the
    // collection history.
    struct LienCompte {
        std::function<bool(const QString& compteCgId)> existe;
        std::function<void(const QString& ligneCompte)> ouvrir;
        std::function<bool()> visible;
    };
    using LienCreances = LienCompte;
    using LienOrdresPaiement = LienCompte;
    using LienEncaissements = LienCompte;
    static void SetLienCreances(LienCreances lien);
    static void SetLienOrdresPaiement(LienOrdresPaiement lien);
    static void SetLienEncaissements(LienEncaissements lien);
    // "Voir Rece&ttes" ("ActionVoirRecettes"), "Voir &Réductions Recettes" ("ActionVoirReducRecettes"),
    // "Voir Re&versements" ("ActionVoirReversements"): shown when the establishment keeps its budget
    // accounts; `chercher` gives the label of the budget account that carries such orders for a
    // general account (empty: none), `ouvrir` opens the orders window on it. Without a link the
    // action stays disabled.
    struct LienOrdres {
        std::function<QString(const QString& compteCgId)> chercher;
        std::function<void(const QString& libelle)> ouvrir;
    };
    static void SetLienOrdres(const QString& action, LienOrdres lien);
    const TGrilleBalance& Figures() const { return figures_; }
    TExpandPanel* PanneauNiveau() const { return panneauNiveau_; }
    TdmBalances& Module() { return *dm_; }

  private:
    std::unique_ptr<TdmBalances> dm_;
    TNoeudBalance racine_{QStringLiteral("Globale")};
    TGrilleBalance figures_;
    QChar valeurs_ = QLatin1Char('G');
    QChar presentation_ = QLatin1Char('G');
    TFormMode mode_ = fmReadOnly;
    QTabBar* onglets_ = nullptr;
    QTreeWidget* arbre_ = nullptr;
    QTableWidget* grille_ = nullptr;
    TExpandPanel* panneauNiveau_ = nullptr;
    QRadioButton* total_ = nullptr;
    QRadioButton* detail_ = nullptr;
    QList<QAction*> actions_;
    // The tool bar's buttons with their three disabled separators: before Editer (which parts them
    // from the main window's own), before the links, before Extraire.
    QList<QAction*> barreOutils_;
    bool construction_ = false;
    QString libelleMandats_;
    // The account line each account link opens its window on, by action name (empty: disabled).
    std::map<QString, QString> lignesComptes_;
    std::map<QString, QString> libellesOrdres_;  // by action, the label its link found

    QAction* creerAction(const QString& name, const QString& caption, const QString& hint);
    const TNoeudBalance* noeud(QTreeWidgetItem* item) const;
    void remplir(const TNoeudBalance& n);
    void afficherGrille();
    void activerLiens(const TNoeudBalance* n);
};

}  // namespace qor::ledrin::ledger
