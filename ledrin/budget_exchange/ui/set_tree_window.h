#pragma once
// What the windows of general accounting's outgoing sets shown as a tree share ("Rejets", the
// provisional items of the reversal): the tree of the waiting node and the sets sent on the left,
// each set with its kinds under it, the rows of the chosen node on the right under its title; the
// actions print, transfer (read-write access only) and refresh, in the tool bar and the tree's popup
// menu; one window of its class at a time.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/session.h"
#include "framework/ui/transfer_window.h"

class QAction;
class QLabel;
class QMenu;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class QToolBar;

namespace qor {
class DatasetTableModel;
namespace db {
class Query;
}
}  // namespace qor

namespace qor::ledrin::budget_exchange {

class TfrmArbreJeux : public MergingChildWindow {
    Q_OBJECT
  public:
    ~TfrmArbreJeux() override;
    QList<QAction*> ToolBarActions() const override;
    QMenu* Menu() const { return menu_; }

    virtual void Actualiser() = 0;
    virtual void Transferer() = 0;
    virtual void Imprimer() = 0;

    QTreeWidget* tvMaitre() const { return tvMaitre_; }
    QTableView* DBGrilleDetail() const { return grille_; }
    QLabel* pnTitreDetail() const { return titre_; }
    QAction* ActionLister() const { return actLister_; }
    QAction* ActionTransfert() const { return actTransfert_; }
    QAction* ActionActualiser() const { return actActualiser_; }
    // Tests: the sending window's opener (its modal window by default).
    void SetOuvrirEnvoi(std::function<int(std::int64_t)> f) { ouvrirEnvoi_ = std::move(f); }

  protected:
    // The tree's levels: the root, a set (or the waiting node, id -1), a kind of a set.
    enum TNiveauArbre { NiveauRacine = 0, NiveauJeu = 1, NiveauSousNoeud = 2 };

    struct TDescription {
        QString titre;             // the window's caption
        int aide = 0;              // its help context
        QString bulleLister;       // the print action's "hint|status text"
        QString libelleTransfert;  // the transfer action's caption
        QString enteteArbre;       // the tree's header
        QString menu;              // the window's menu, merged into the main menu bar while it is active
        QString bulleMenu;         // its hint
    };
    TfrmArbreJeux(TdmMain& dm, const SessionContext& session, int niveauAcces, const TDescription& d,
                  QWidget* parent);

    bool event(QEvent* e) override;
    virtual void selectionner(QTreeWidgetItem* item) = 0;
    bool peutTransferer() const { return niveauAcces_ == 3; }

    static int Niveau(const QTreeWidgetItem* i);
    static std::int64_t Id(const QTreeWidgetItem* i);
    static QString Code(const QTreeWidgetItem* i);
    // The date of the set a node belongs to.
    static QDate DateJeu(const QTreeWidgetItem* i);

    // The tree emptied, signals held, and its root `racine`; then the sets and their kinds; then the
    // node chosen made current and shown.
    QTreeWidgetItem* commencerArbre(const QString& racine);
    static QTreeWidgetItem* ajouterJeu(QTreeWidgetItem* racine, const QString& texte, std::int64_t id, QDate date);
    static QTreeWidgetItem* ajouterSousNoeud(QTreeWidgetItem* jeu, const QString& texte, std::int64_t id,
                                             const QString& code);
    void terminerArbre(QTreeWidgetItem* racine, QTreeWidgetItem* choisi);

    // The rows of a node in the grid: the root's sets (number, date), or a node's rows under
    // `titres` with their amounts in the year's format (`montant`).
    // `largeurs` gives a node's columns their width in characters (0 or none: the grid's own).
    void montrerLignes(db::Query& q, bool racine, const QStringList& titres, bool montant,
                       const QList<int>& largeurs = {});

    // The sending window of the chosen set (`Envoi`), or the tests' opener.
    template <class Envoi>
    void ouvrirEnvoi(std::int64_t id) {
        if (ouvrirEnvoi_)
            ouvrirEnvoi_(id);
        else
            TfrmModeleTransfertCB_CG::ShowCreateModal<Envoi>(main_, session_, id, this);
    }

    TdmMain& main_;
    SessionContext session_;
    int niveauAcces_;
    DatasetTableModel* modele_ = nullptr;
    QTreeWidget* tvMaitre_ = nullptr;
    QTableView* grille_ = nullptr;
    QLabel* titre_ = nullptr;
    QToolBar* barre_ = nullptr;
    QMenu* menu_ = nullptr;
    QList<QAction*> actions_;
    QAction* actLister_ = nullptr;
    QAction* actTransfert_ = nullptr;
    QAction* actActualiser_ = nullptr;
    std::function<int(std::int64_t)> ouvrirEnvoi_;
};

// The one window of class `W` (built from `dmMain()` and the session with `niveauAcces`), shown when
// open, else created; null without access or on failure, which is logged as `erreur` at `origine`.
template <class W>
W* MontrerFenetreJeux(int niveauAcces, const QString& erreur, const QString& origine) {
    try {
        ChildWindowHost* host = CurrentChildWindowHost();
        if (auto* existant = FindChildWindow<W>()) {
            host ? host->ShowChild(existant) : existant->showNormal();
            return existant;
        }
        if (niveauAcces <= 0) return nullptr;
        auto* w = new W(*dmMain(), ContexteSession(), niveauAcces);
        host ? host->AddChild(w) : w->show();
        return w;
    } catch (const std::exception&) {
        if (dmMain()) dmMain()->Log('E', erreur, origine);
        return nullptr;
    }
}

}  // namespace qor::ledrin::budget_exchange
