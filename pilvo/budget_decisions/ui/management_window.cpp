/*
 * Takes decisions from waiting operations through printing and results to validation. A tree per
 * decision type sorts them by stage; its selected node decides which operations the grid loads and
 * which actions are offered. Nodes point to records owned by infos_, so trees and records are
 * emptied together, and a decision action works on a copy. When an action succeeds the tree is
 * rebuilt and the former place looked up again. The session holds the kind's flag from ShowCreate
 * until the window is destroyed. The wizard, a modal dialog whose pages depend on the decision,
 * performs the validation itself.
 */
#include "pilvo/budget_decisions/ui/management_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/message_dialog.h"
#include "framework/server_log.h"
#include "framework/tools.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "framework/ui/standard_buttons.h"
#include "pilvo/budget_decisions/ui/decision_entry_window.h"
#include "pilvo/budget_decisions/ui/operation_dialog.h"
#include "pilvo/budget_decisions/ui/result_windows.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::budget_decisions {

namespace {

// The tabs in their order: the decision type each shows, its caption, tree title and root.
struct TOnglet {
    int type;
    const char* titre;
    const char* titreArbre;
    const char* racine;
};
// The position counts as well as the type: tab visibility tests index 3, ActiverActions takes
// index 1 as the vote tab, and the help contexts follow the same order.
const TOnglet kOnglets[4] = {
    {1, "pour &Information", "DBM en cours de traitement", "DBM"},
    {2, "pour &Vote", "DBM en cours de traitement", "DBM"},
    {3, "Inscription d'&Office", "Inscription d'office en cours de traitement", "I.OFFICE"},
    {4, "Décisions de l'ordonnateur", "Décisions de l'ordonnateur en cours de traitement", "Décision Ordonnateur"},
};

// An empty value reads as a space, which matches no state letter, so callers need no test for
// emptiness.
QChar lettre(const QString& v) { return v.isEmpty() ? QLatin1Char(' ') : v.at(0); }

// The help text is split at its first bar: "Actualise|Rafraîchit les données de l'arbre" gives the
// tooltip "Actualise" and the rest as status text. Without a bar the status text is empty.
QAction* action(QWidget* owner, const QString& nom, const QString& titre, const QString& aide) {
    auto* a = new QAction(titre, owner);
    a->setObjectName(nom);
    a->setToolTip(aide.section(QLatin1Char('|'), 0, 0));
    a->setStatusTip(aide.section(QLatin1Char('|'), 1));
    return a;
}

}  // namespace

// Receives a session whose flag is already taken and may throw while filling the trees; the catch
// block at the end then gives everything back.
TfrmVisuDBMValid::TfrmVisuDBMValid(std::unique_ptr<TdmGestionDBM> session, const QString& titre, QWidget* parent)
    : MergingChildWindow(parent), session_(std::move(session)) {
    setObjectName(QStringLiteral("frmVisuDBMValid"));
    // Closing destroys the window, and its destruction is what releases the kind's flag.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(titre);
    const int nature = session_->Nature();
    grille_ = std::make_unique<db::Query>();
    grille_->SetConnection(&session_->Main().MyConnection());
    // An "M" code's amounts read as what they take ("-", emitting line) and give ("+", receiving line).
    for (const char* champ : {"CREDIT", "RECETTE"})
        grille_->SetDisplayHandler(QString::fromLatin1(champ), [q = grille_.get()](const db::Field& f) {
            // A null amount shows as nothing, without its sign. The handler uses a plain pointer
            // to the query that holds it, so it does not outlive it.
            return f.IsNull() ? QString() : q->FieldByName(QStringLiteral("SIGNE")).AsString() + MontantToStr(f.AsCurrency());
        });

    ActionValidation = action(this, QStringLiteral("ActionValidation"), QStringLiteral("&Valider"),
                              QStringLiteral("Valide la DBM|Valide la DBM en attente de validation"));
    ActionEditCA = action(this, QStringLiteral("ActionEditCA"), QStringLiteral("&Editer pour le CA"),
                          QStringLiteral("Edite pour le CA|Edite la ou les DBM pour le Conseil d'Administration"));
    ActionResultCA = action(this, QStringLiteral("ActionResultCA"), QStringLiteral("&Saisir le résultat CA"),
                            QStringLiteral("Saisie du résultat CA|Permets la saisie du résultat du Conseil d'Administration"));
    ActionEditAC = action(this, QStringLiteral("ActionEditAC"), QStringLiteral("&Editer pour les AC"),
                          QStringLiteral("Edite pour les AC|Edite la ou les DBM pour les Autorités de Contrôle"));
    ActionResultatAC = action(this, QStringLiteral("ActionResultatAC"), QStringLiteral("&Saisir le résultat AC"),
                              QStringLiteral("Saisie du résultat AC|Permet la saisie du résultat des Autorités de Contrôle"));
    ActionModifOperation = action(this, QStringLiteral("ActionModifOperation"), QStringLiteral("&Modifier l'opération"),
                                  QStringLiteral("Modifie l'opération|Modifie l'opération courante de la DBM"));
    ActionRafraichir = action(this, QStringLiteral("ActionRafraichir"), QStringLiteral("&Actualiser"),
                              QStringLiteral("Actualise|Rafraîchit les données de l'arbre"));
    ActionRafraichir->setShortcut(QKeySequence(Qt::Key_F5));
    ActionRafraichirGrille = action(this, QStringLiteral("ActionRafraichirGrille"), QStringLiteral("&Actualiser"),
                                    QStringLiteral("Actualiser grille|Rafraîchit la liste des opérations de la grille"));
    // These separators are members because ActiverActions hides them along with the actions they
    // set apart.
    separateurArbre_ = new QAction(this);
    separateurArbre_->setSeparator(true);
    separateurGrille_ = new QAction(this);
    separateurGrille_->setSeparator(true);
    // The tool buttons merge into the main bar in their own group, the refresh set apart.
    const auto separateur = [this] {
        auto* s = new QAction(this);
        s->setSeparator(true);
        return s;
    };
    outils_ = {separateur(), ActionValidation, ActionEditCA, ActionEditAC, separateur(), ActionRafraichir};

    auto* barre = new QMenuBar(this);
    QMenu* menu = barre->addMenu(nature == 0 ? QStringLiteral("&DO (Gestion)") : QStringLiteral("&DBM (Gestion)"));
    menu->addActions({ActionValidation, ActionEditCA, ActionResultCA, ActionEditAC, ActionResultatAC, ActionModifOperation});
    separateurMenu_ = menu->addSeparator();
    menu->addAction(ActionRafraichir);

    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    // One model serves the four grids; chargerGrille attaches it to the current tab's grid and
    // detaches the others.
    modele_ = new DatasetTableModel(this);
    for (int i = 0; i < 4; ++i) {
        auto* page = new QWidget;
        auto* split = new QSplitter(page);
        auto* gauche = new QWidget(split);
        auto* lg = new QVBoxLayout(gauche);
        lg->addWidget(new QLabel(QString::fromUtf8(kOnglets[i].titreArbre), gauche));
        arbres[i] = new QTreeWidget(gauche);
        arbres[i]->setHeaderHidden(true);
        arbres[i]->setContextMenuPolicy(Qt::ActionsContextMenu);
        // The same action objects sit in the four trees, the menu and the tools, so one change of
        // state shows in all these places.
        arbres[i]->addActions({ActionValidation, ActionEditCA, ActionResultCA, ActionEditAC, ActionResultatAC,
                               separateurArbre_, ActionRafraichir});
        lg->addWidget(arbres[i]);
        grilles[i] = new QTableView(split);
        grilles[i]->setSelectionBehavior(QAbstractItemView::SelectRows);
        grilles[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grilles[i]->setContextMenuPolicy(Qt::ActionsContextMenu);
        grilles[i]->addActions({ActionModifOperation, separateurGrille_, ActionRafraichirGrille});
        auto* l = new QVBoxLayout(page);
        l->addWidget(split);
        pcMain->addTab(page, QString::fromUtf8(kOnglets[i].titre));
        // Moves made by code count too: RafraichirArbre and Selectionner reload the grid through
        // this signal.
        connect(arbres[i], &QTreeWidget::currentItemChanged, this, guarded([this] { chargerGrille(); }));
    }
    // Kind 0 shows the authorising officer's tab alone, kind 1 the three others.
    for (int i = 0; i < 4; ++i) pcMain->setTabVisible(i, nature == 0 ? i == 3 : i != 3);
    auto* tout = new QVBoxLayout(this);
    tout->setMenuBar(barre);
    tout->addWidget(pcMain);
    SetHelpContext(nature == 0 ? 220 : 261);

    connect(pcMain, &QTabWidget::currentChanged, this, guarded([this] {
                static const int aides[4] = {261, 262, 260, 220};
                // The clamp keeps the index within the table even when the tab widget reports -1.
                SetHelpContext(aides[std::clamp(pcMain->currentIndex(), 0, 3)]);
                chargerGrille();
            }));
    connect(ActionValidation, &QAction::triggered, this, guarded([this] { Valider(); }));
    connect(ActionEditCA, &QAction::triggered, this, guarded([this] { EditerCA(); }));
    connect(ActionEditAC, &QAction::triggered, this, guarded([this] { EditerAC(); }));
    connect(ActionResultCA, &QAction::triggered, this, guarded([this] { SaisirResultatCA(); }));
    connect(ActionResultatAC, &QAction::triggered, this, guarded([this] { SaisirResultatAC(); }));
    connect(ActionModifOperation, &QAction::triggered, this, guarded([this] { ModifierOperation(); }));
    connect(ActionRafraichir, &QAction::triggered, this, guarded([this] { RafraichirArbre(); }));
    connect(ActionRafraichirGrille, &QAction::triggered, this, guarded([this] { chargerGrille(); }));

    // The session receives its dialogs as callbacks, handed over with each action, and acts on the
    // result they return.
    assistantValidation = [this](TDBMInfos& i) { return TfrmAssistValidDBM::ShowCreateModal(*session_, i); };
    resultatCA = [this](TDBMInfos& i) { return TfrmResultCA::ShowCreateModal(&i, session_->Gestion()); };
    resultatAC = [this](TDBMInfos& i) { return TfrmResultAC::ShowCreateModal(&i, session_->Gestion()); };
    session_->Edition().SetApercu([this](report::Report& r) { report::ui::preview(r, this); });

    try {
        // The hidden tabs are not filled, which spares their reads; their trees stay empty,
        // without even a root.
        for (int i = 0; i < 4; ++i)
            if (pcMain->isTabVisible(i)) remplirArbre(i);
        pcMain->setCurrentIndex(nature == 0 ? 3 : 0);
        QTreeWidget* a = arbres[OngletCourant()];
        if (a->topLevelItemCount() > 0) a->setCurrentItem(a->topLevelItem(0));
        a->setFocus();
        // Called directly as well, since no signal comes if the tab and the current item were
        // already the right ones.
        chargerGrille();
    } catch (...) {
        // A window that could not be set up holds nothing: its lists go, then its session (rolling
        // back what was opened and giving the kind's flag back), before the error reaches the opener.
        modele_->SetDataset(nullptr);
        for (QTreeWidget* arbre : arbres) arbre->clear();
        for (auto& v : infos_) v.clear();
        if (session_->Main().InTransaction()) session_->Main().Rollback();
        session_.reset();
        throw;
    }
}

// The model lets go of the query first, then the trees drop their nodes before the records these
// point to.
TfrmVisuDBMValid::~TfrmVisuDBMValid() {
    modele_->SetDataset(nullptr);
    for (QTreeWidget* a : arbres) a->clear();
    for (auto& v : infos_) v.clear();
    session_.reset();  // releases the kind's flag
}

// One management window per kind, never beside the entry window of that kind, because both need
// its flag. Returns null when the user keeps the entry window, when the flag is not obtained or
// when the setup fails.
TfrmVisuDBMValid* TfrmVisuDBMValid::ShowCreate(int nature, const QString& titre) {
    const QString nom = nature == 0 ? QStringLiteral("Décisions de l'ordonnateur") : QStringLiteral("DBM");
    ChildWindowHost* host = CurrentChildWindowHost();
    TfrmVisuDBM* saisie = nature == 0 ? static_cast<TfrmVisuDBM*>(FindChildWindow<TfrmVisuDBMOrdonnateur>())
                                      : static_cast<TfrmVisuDBM*>(FindChildWindow<TfrmVisuDBMModification>());
    if (saisie) {
        if (MessageDlgQOR(QStringLiteral("La gestion des %1 est impossible lorsque la fenêtre de saisie des %1 est "
                                         "ouverte.\r\nVoulez-vous fermer la fenêtre de saisie ?")
                              .arg(nom),
                          mtWarning, mbYesNo, 0) != mrYes)
            return nullptr;
        if (host)
            host->CloseChild(saisie);
        else
            saisie->close();
        // The entry window goes now, and gives the kind's flag back before this one takes it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Both kinds share this class, so an open window is recognised by its session's kind as well
    // as by its type.
    if (host)
        for (QWidget* w : host->ChildWindows())
            if (auto* existant = dynamic_cast<TfrmVisuDBMValid*>(w); existant && existant->Session().Nature() == nature) {
                host->ShowChild(existant);
                return existant;
            }
    auto session = std::make_unique<TdmGestionDBM>(*dmMain(), ContexteSession(), nature);
    // Taken before the window is built; a refused flag leaves nothing to undo but the session.
    if (!session->PrendreFlag()) return nullptr;
    TfrmVisuDBMValid* w = nullptr;
    try {
        w = new TfrmVisuDBMValid(std::move(session), titre);
    } catch (const std::exception& e) {
        // The actual cause goes to the server log, while the user gets one fixed message. The
        // constructor has already released the session by then.
        dmMain()->ServerLogClient().AddMsgError(QStringLiteral("PILVO : ") + QString::fromUtf8(e.what()),
                                                QStringLiteral("TfrmVisuDBMValid.FormCreate"));
        MessageDlgQOR(QStringLiteral("Gestion de %1 impossible !\r\nLes paramètres de l'établissement ont été modifiés "
                                     "par un autre utilisateur.")
                          .arg(nom),
                      mtWarning, mbOKOnly, 0);
        return nullptr;
    }
    host ? host->AddChild(w) : w->show();
    return w;
}

void TfrmVisuDBMValid::closeEvent(QCloseEvent* e) {
    // The object itself is deleted later, from the event loop; the query is closed now so that it
    // does not stay open until then.
    modele_->SetDataset(nullptr);
    grille_->Close();
    e->accept();
}

// Index -1 becomes 0, so the result can index the four-element arrays directly.
int TfrmVisuDBMValid::OngletCourant() const { return std::clamp(pcMain->currentIndex(), 0, 3); }

// Null when nothing is selected and also on the root and grouping nodes, which carry no record.
// The pointer belongs to infos_ and dies when remplirArbre next fills that tab.
TDBMInfos* TfrmVisuDBMValid::Selection() const {
    QTreeWidgetItem* item = arbres[OngletCourant()]->currentItem();
    if (!item) return nullptr;
    return static_cast<TDBMInfos*>(item->data(0, Qt::UserRole).value<void*>());
}

// A null record makes a plain grouping node.
QTreeWidgetItem* TfrmVisuDBMValid::ajouter(int onglet, QTreeWidgetItem* parent, const QString& libelle,
                                           std::unique_ptr<TDBMInfos> infos) {
    auto* item = new QTreeWidgetItem(parent, {libelle});
    if (infos) {
        // The address is taken before the move. It stays valid as the vector grows, because the
        // vector moves the owning pointers and not the records.
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(infos.get())));
        infos_[onglet].push_back(std::move(infos));
    }
    return item;
}

// Type 2 is sorted on the three criteria, with separate stages for the board and for the control
// authorities; the other types set the first criterion and pass blanks for the rest.
void TfrmVisuDBMValid::remplirArbre(int onglet) {
    QTreeWidget* a = arbres[onglet];
    a->clear();
    infos_[onglet].clear();  // the records go with their nodes
    const int type = kOnglets[onglet].type;
    TDBMGestion& g = session_->Gestion();
    auto* racine = new QTreeWidgetItem(a, {QString::fromUtf8(kOnglets[onglet].racine)});
    auto noeuds = [&](QTreeWidgetItem* parent, const QString& ca, const QString& ac, const QString& rca) {
        // Each node gets its own heap copy of the record, since the list returned here does not
        // last.
        for (TNoeudDBM& n : g.RemplirArbre(type, ca, ac, rca))
            ajouter(onglet, parent, n.libelle, std::make_unique<TDBMInfos>(n.infos));
    };
    const QString tous = QStringLiteral("  ");
    if (type == 2) {
        // A category record stands for waiting operations that belong to no decision yet;
        // selecting this node loads them into the grid.
        ajouter(onglet, racine, QStringLiteral("En attente d'édition pour le CA"),
                std::make_unique<TDBMInfos>(TDBMInfos::CreateCategorie(2)));
        auto* ac = ajouter(onglet, racine, QStringLiteral("En attente d'édition pour les AC"), nullptr);
        noeuds(ac, QStringLiteral("-N"), QStringLiteral("+N"), QStringLiteral("-R"));
        noeuds(racine, QStringLiteral("+A"), QStringLiteral("+N"), QStringLiteral("+R"));
        noeuds(racine, QStringLiteral("+A"), QStringLiteral("-N"), tous);
    } else {
        ajouter(onglet, racine, QStringLiteral("En attente de validation"),
                std::make_unique<TDBMInfos>(TDBMInfos::CreateCategorie(type)));
        noeuds(ajouter(onglet, racine, QStringLiteral("En attente d'édition"), nullptr), QStringLiteral("+N"), tous, tous);
        noeuds(ajouter(onglet, racine, QStringLiteral("Editées"), nullptr), QStringLiteral("+O"), tous, tous);
        // These decisions hang directly under the root, so a branch may be a decision as well as a
        // group; RafraichirArbre allows for both.
        noeuds(racine, QStringLiteral("+A"), tous, tous);
    }
    racine->setExpanded(true);
}

void TfrmVisuDBMValid::chargerGrille() {
    const int onglet = OngletCourant();
    for (int i = 0; i < 4; ++i)
        if (i != onglet) grilles[i]->setModel(nullptr);
    // The model releases the query before it is closed and gets it back once it is open again.
    modele_->SetDataset(nullptr);
    grille_->Close();
    if (TDBMInfos* i = Selection()) {
        TDBMGestion& g = session_->Gestion();
        // DBM_ID -1 marks a record without a decision: the waiting operations of its type are
        // loaded. Any other id loads the operations of that decision.
        if (i->DBM_ID == -1)
            g.OuvrirLignesEnAttente(*grille_, i->type, -1, QStringLiteral("  "));
        else
            g.OuvrirLignesDBM(*grille_, i->DBM_ID);
        modele_->SetDataset(grille_.get());
        grilles[onglet]->setModel(modele_);
        // Must follow setModel, as the header has no sections to hide before that. Columns that
        // ColonnesGrille does not name are hidden but remain readable by field name.
        const auto colonnes = g.ColonnesGrille(*grille_);
        for (int c = 0; c < grille_->FieldCount(); ++c) {
            bool visible = false;
            for (const auto& col : colonnes)
                if (col.champ == grille_->Fields(c).FieldName()) {
                    visible = true;
                    modele_->SetColumnTitle(c, col.libelle);
                }
            grilles[onglet]->horizontalHeader()->setSectionHidden(c, !visible);
        }
    }
    // Runs last and even without a selection, because it reads the grid's new state.
    ActiverActions();
}

// Visibility follows the selected record's stage, enabling follows what there is to act on.
void TfrmVisuDBMValid::ActiverActions() {
    const TDBMInfos* i = Selection();
    const QTreeWidgetItem* item = arbres[OngletCourant()]->currentItem();
    const bool lignes = grille_->Active() && !grille_->IsEmpty();
    const bool enfants = item && item->childCount() > 0;
    // All are hidden first, so a node without a record offers none of them.
    for (QAction* a : {ActionValidation, ActionEditCA, ActionResultCA, ActionEditAC, ActionResultatAC, ActionModifOperation})
        a->setVisible(false);
    // Each separator shows only with an action above it.
    const auto separateurs = [this] {
        bool arbre = false;
        for (QAction* a : {ActionValidation, ActionEditCA, ActionResultCA, ActionEditAC, ActionResultatAC})
            arbre = arbre || a->isVisible();
        separateurArbre_->setVisible(arbre);
        separateurGrille_->setVisible(ActionModifOperation->isVisible());
        separateurMenu_->setVisible(arbre || ActionModifOperation->isVisible());
    };
    if (!i) {
        separateurs();
        return;
    }
    const bool vote = OngletCourant() == 1;
    if (i->type == 3) {
        // For type 3 the offer depends on AucuneIONonEditee instead of the record's PeutValider.
        // An EDITION_CA starting with 'O' or 'A' greys the action; another letter or an empty
        // value leaves it to the presence of lines.
        ActionValidation->setVisible(session_->Gestion().AucuneIONonEditee());
        const QChar eca = lettre(i->EDITION_CA);
        ActionValidation->setEnabled(lignes && eca != QLatin1Char('O') && eca != QLatin1Char('A'));
    } else {
        ActionValidation->setVisible(i->PeutValider());
        ActionValidation->setEnabled(lignes);
    }
    ActionEditCA->setVisible(i->PeutEditerCA());
    // Outside the vote tab this print stays enabled with an empty grid. On the vote tab it needs
    // lines in the grid or decisions under the node.
    ActionEditCA->setEnabled(!vote || lignes || enfants);
    ActionResultCA->setVisible(i->PeutSaisirResultatCA());
    ActionEditAC->setVisible(i->PeutEditerAC());
    ActionEditAC->setEnabled(lignes || enfants);
    ActionResultatAC->setVisible(i->PeutSaisirResultatAC());
    ActionModifOperation->setVisible(i->PeutModifierOperation());
    ActionModifOperation->setEnabled(lignes);
    separateurs();
}

// Searches the current tab only, parents before children, and takes the first label that starts
// with the text. Without a match the selection does not move.
bool TfrmVisuDBMValid::Selectionner(const QString& libelle) {
    QTreeWidget* a = arbres[OngletCourant()];
    for (QTreeWidgetItemIterator it(a); *it; ++it)
        if ((*it)->text(0).startsWith(libelle)) {
            a->setCurrentItem(*it);
            return true;
        }
    return false;
}

// Rebuilds the current tab and returns to the same place. For decision 42 under the root's third
// child it keeps branch 2 and id 42, then looks for 42 in the new branch 2. If 42 has moved
// elsewhere the branch itself is selected, and if the branch is gone, the root.
void TfrmVisuDBMValid::RafraichirArbre() {
    QTreeWidget* a = arbres[OngletCourant()];
    QTreeWidgetItem* item = a->currentItem();
    int branche = -1;
    std::int64_t id = -1;
    // The root has no parent: the branch stays at -1 and the root is chosen again.
    if (item && item->parent()) {
        QTreeWidgetItem* haut = item;
        while (haut->parent() && haut->parent()->parent()) haut = haut->parent();
        branche = haut->parent() ? haut->parent()->indexOfChild(haut) : -1;
    }
    // Read before remplirArbre, which destroys the record.
    if (const TDBMInfos* i = Selection()) id = i->DBM_ID;
    // The snapshot is renewed before the tree is read again.
    session_->Main().RafraichirInstantane();
    modele_->SetDataset(nullptr);
    grille_->Close();
    remplirArbre(OngletCourant());
    QTreeWidgetItem* racine = a->topLevelItem(0);
    QTreeWidgetItem* choisi = racine;
    // The number of branches varies, since some decisions sit directly under the root; the old
    // position may no longer exist.
    if (racine && branche >= 0 && branche < racine->childCount()) {
        // Within the branch, the first node depth-first that carries the decision; else the branch.
        std::function<QTreeWidgetItem*(QTreeWidgetItem*)> chercher = [&](QTreeWidgetItem* n) -> QTreeWidgetItem* {
            // Null on grouping nodes, which are passed through to reach their children.
            const auto* r = static_cast<TDBMInfos*>(n->data(0, Qt::UserRole).value<void*>());
            if (r && r->DBM_ID == id) return n;
            for (int k = 0; k < n->childCount(); ++k)
                if (QTreeWidgetItem* t = chercher(n->child(k))) return t;
            return nullptr;
        };
        QTreeWidgetItem* b = racine->child(branche);
        QTreeWidgetItem* t = chercher(b);
        choisi = t ? t : b;
    }
    a->setCurrentItem(choisi);
    chargerGrille();
}

// Returns true to stop the print. Each imbalance found is shown in its own window, and only an
// answer of 1 goes on to the next check; without an imbalance nothing is shown.
bool TfrmVisuDBMValid::controlerDesequilibres() {
    TDBMGestion& g = session_->Gestion();
    auto deltas = g.CalculerDeltas();
    if (deltas && deltas->Count() > 0 && TfrmVisuDeseqDBM::ShowCreateModal(false, *deltas) != 1) return true;
    Currency cint, c7588;
    // The internal contributions are checked here for code 'M' alone, and only where they apply.
    if (session_->Session().codeMetropole == QLatin1Char('M') && g.ContributionsApplicables() &&
        g.DesequilibreContributions(cint, c7588)) {
        db::Query q;
        q.SetConnection(&session_->Main().MyConnection());
        g.OuvrirContributions(q);
        const int r = TfrmVisuDeseqContribService::ShowCreateModal(false, g, q, cint, c7588);
        q.Close();
        if (r != 1) return true;
    }
    return false;
}

void TfrmVisuDBMValid::Valider() {
    TDBMInfos* i = Selection();
    if (!i) return;
    // The session gets a copy, as do the four actions below: the callbacks take the record by
    // modifiable reference, and the original is destroyed when the tree is rebuilt.
    TDBMInfos copie = *i;
    if (session_->Valider(copie, assistantValidation)) RafraichirArbre();
}

void TfrmVisuDBMValid::EditerCA() {
    TDBMInfos* i = Selection();
    if (!i) return;
    TDBMInfos copie = *i;
    // The imbalance check is passed as a callback, so the session decides when to run it; its true
    // result means that the user did not confirm.
    if (session_->EditerCA(copie, [this] { return controlerDesequilibres(); })) RafraichirArbre();
}

void TfrmVisuDBMValid::EditerAC() {
    TDBMInfos* i = Selection();
    if (!i) return;
    TDBMInfos copie = *i;
    if (session_->EditerAC(copie)) RafraichirArbre();
}

void TfrmVisuDBMValid::SaisirResultatCA() {
    TDBMInfos* i = Selection();
    if (!i) return;
    TDBMInfos copie = *i;
    if (session_->ResultatCA(copie, resultatCA)) RafraichirArbre();
}

void TfrmVisuDBMValid::SaisirResultatAC() {
    TDBMInfos* i = Selection();
    if (!i) return;
    TDBMInfos copie = *i;
    if (session_->ResultatAC(copie, resultatAC)) RafraichirArbre();
}

// Edits the grid's current operation in a temporary entry session on the same connection. Once
// CommencerOperation has run, each way out goes through ValiderOperation or AnnulerOperation, so
// the operation's transaction does not stay open.
void TfrmVisuDBMValid::ModifierOperation() {
    TDBMInfos* i = Selection();
    if (!i || !grille_->Active() || grille_->IsEmpty()) return;
    const std::int64_t id = grille_->FieldByName("OPERATION_ID").AsLargeInt();
    const QString numero = grille_->FieldByName("NUMERO_OPERATION").AsString();
    TdmSaisieDBM saisie(session_->Main(), session_->Session(), session_->Nature());
    // Begun before the row is checked, so that the check and the edit belong to the same
    // transaction.
    saisie.CommencerOperation();
    // Compares the row as the grid loaded it with its present state, since another user may have
    // changed it in between.
    const EtatLigne etat = saisie.Modele().InfoOperation(*grille_, id);
    const QString nom = session_->NomNature();
    if (etat == EtatLigne::Supprimee) {
        // Here the tree is rebuilt, because the grid still shows an operation that no longer
        // exists.
        MessageDlgQOR(QStringLiteral("La %1 n°%2 a été supprimée par un autre utilisateur.").arg(nom, numero), mtWarning,
                      mbOKOnly, 0);
        saisie.AnnulerOperation();
        RafraichirArbre();
        return;
    }
    if (etat == EtatLigne::Modifiee &&
        MessageDlgQOR(QStringLiteral("La %1 n°%2 a été modifiée par un autre utilisateur.\r\nVoulez-vous éditer les nouvelles "
                                     "valeurs ?")
                          .arg(nom, numero),
                      mtConfirmation, mbYesNo, 0) != mrYes) {
        saisie.AnnulerOperation();
        return;
    }
    int r = 0;
    try {
        // The dialog works on the session's current operation, so the list is opened and the
        // operation located first.
        saisie.Modele().OuvrirOperations(0, 0, true);
        saisie.Modele().LocaliserOperation(id);
        r = TfrmDetailDBM::ShowCreateModal(saisie, 1, id, true, false);
    } catch (...) {
        // Logged with its context and undone here, then rethrown for the guarded handler that
        // called this method.
        session_->Main().Log('W', QStringLiteral("PILVO : Erreur lors de l'affichage de la fiche détail d'une ") + nom,
                             QStringLiteral("TfrmVisuDBM.ActionModifSaisieExecute"));
        saisie.AnnulerOperation();
        throw;
    }
    if (r == QDialog::Accepted)
        saisie.ValiderOperation();
    else
        saisie.AnnulerOperation();
    // Rebuilt after a cancel too, which also brings in what other users changed meanwhile.
    RafraichirArbre();
}

// ---- The validation wizard ----

TfrmAssistValidDBM::TfrmAssistValidDBM(TdmGestionDBM& session, const TDBMInfos& infos, QWidget* parent)
    : QDialog(parent), session_(session), infos_(infos) {
    setObjectName(QStringLiteral("frmAssistValidDBM"));
    const int nature = session.Nature();
    setWindowTitle(QStringLiteral("Assistant de validation des ") +
                   (nature == 0 ? QStringLiteral("décision de l'ordonnateur")
                                : QStringLiteral("décisions budgétaires modificatives")));
    TDBMGestion& g = session.Gestion();
    // Number and date are fixed once at opening, so the page texts, the letter and the validation
    // agree. The number must be known before the first page, whose text contains it.
    numero_ = NumeroValidation(g, nature, infos);
    date_ = g.DateSaisie();
    pages = new QStackedWidget(this);
    // Adds the page and its name together, so an index in noms_ is also the index in the stack.
    // Which pages exist depends on the decision, hence the tests by name elsewhere.
    auto page = [&](const QString& nom, const QStringList& textes) {
        auto* w = new QWidget;
        w->setObjectName(nom);
        auto* l = new QVBoxLayout(w);
        for (const QString& t : textes) l->addWidget(new QLabel(remplacer(t), w));
        pages->addWidget(w);
        noms_ << nom;
        return l;
    };
    page(QStringLiteral("Page_0"),
         {QStringLiteral("Cet assistant va vous guider pour valider la D.B.M. N° _."),
          QStringLiteral("Etablissement sélectionné : ") + session.Session().etablissementId.toUpper(),
          QStringLiteral("Après cette validation, vous ne pourrez plus revenir sur votre décision.")});
    // For types 1 and 3 the imbalances are shown for information; the page does not hold back the
    // next step.
    if (infos.type == 1 || infos.type == 3) {
        auto deltas = g.CalculerDeltas();
        if (deltas && deltas->Count() > 0) {
            auto* l = page(QStringLiteral("Page_Deseq"),
                           {QStringLiteral("POUR INFORMATION"), QStringLiteral("Déséquilibre constaté dans les services")});
            auto* t = new QTableWidget(deltas->Count(), 4);
            t->setHorizontalHeaderLabels({QStringLiteral("Services"), QStringLiteral("Recettes"), QStringLiteral("Dépenses"),
                                          QStringLiteral("Différence")});
            for (int r = 0; r < deltas->Count(); ++r) {
                const TDBMDelta& d = deltas->Items(r);
                // The last column is revenue minus expenditure: 100 against 130 gives -30.
                const QStringList c{d.code, MontantToStr(d.recettes), MontantToStr(d.depenses),
                                    MontantToStr(d.recettes - d.depenses)};
                for (int k = 0; k < 4; ++k) t->setItem(r, k, new QTableWidgetItem(c.at(k)));
            }
            l->addWidget(t);
        }
    }
    Currency cint, c7588;
    if (infos.type != 2 && session.Session().codeMetropole != QLatin1Char('E') && g.ContributionsApplicables() &&
        g.DesequilibreContributions(cint, c7588)) {
        auto* l = page(QStringLiteral("Page_Contrib"),
                       {QStringLiteral("POUR INFORMATION"), QStringLiteral("Déséquilibre des contributions internes")});
        // A member and not a local query, because the grid reads it for as long as the wizard is
        // open.
        contributions_ = std::make_unique<db::Query>();
        contributions_->SetConnection(&session.Main().MyConnection());
        g.OuvrirContributions(*contributions_);
        grilleContributions = GrilleContributions(g, *contributions_, nullptr);
        l->addWidget(grilleContributions);
        for (const QString& t : {QStringLiteral("Totaux : ") + MontantToStr(cint) + QStringLiteral("  ") + MontantToStr(c7588),
                                 QStringLiteral("Différence : ") + MontantToStr((cint - c7588).abs())})
            l->addWidget(new QLabel(t));
    }
    // Kind 1 alone has the letter page, where Suivant stays grey until the letter has been
    // printed. For kind 0 btEditer is null.
    if (nature == 1) {
        auto* l = page(QStringLiteral("Page_1"),
                       {QStringLiteral("Vous devez éditer la lettre à l'agent comptable avant de valider la D.B.M. N° _")});
        btEditer = new QPushButton(QStringLiteral("Editer"));
        l->addWidget(btEditer);
        connect(btEditer, &QPushButton::clicked, this, guarded([this] { Editer(); }));
    } else {
        btEditer = nullptr;
    }
    page(QStringLiteral("Page_2"), {QStringLiteral("Cet assistant va vous guider pour valider la D.B.M. N° _."),
                                    QStringLiteral("Cliquez sur Terminer pour effectuer la validation.")});
    page(QStringLiteral("Page_3"), {QStringLiteral("La validation est terminée.")});
    lbTexte = nullptr;

    btPrecedent = new QPushButton(QStringLiteral("Précédent"), this);
    btSuivant = new QPushButton(QStringLiteral("Suivant"), this);
    btTerminer = new QPushButton(QStringLiteral("Terminer"), this);
    btAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
    btFermer = new QPushButton(QStringLiteral("Fermer"), this);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    for (QPushButton* b : {btPrecedent, btSuivant, btTerminer, btAnnuler, btFermer}) boutons->addWidget(b);
    auto* aide = new TBoutonAide(this);
    aide->setObjectName(QStringLiteral("btHelp"));
    boutons->addWidget(aide);
    // Each page its help: the first, the imbalance pages, the letter, then the last two.
    connect(aide, &QPushButton::clicked, this, [this, nature] {
        const QString nom = noms_.value(pages->currentIndex());
        // The default serves kind 1 on its last two pages, which have no test of their own below.
        int contexte = 265;
        // Kind 0 chooses by position, kind 1 by page name.
        if (nature == 0)
            contexte = pages->currentIndex() == 0 ? 231 : pages->currentIndex() <= 2 ? 234 : 233;
        else if (nom == QLatin1String("Page_0"))
            contexte = 263;
        else if (nom == QLatin1String("Page_Deseq"))
            contexte = 2651;
        else if (nom == QLatin1String("Page_Contrib"))
            contexte = 2652;
        else if (nom == QLatin1String("Page_1"))
            contexte = 264;
        ShowHelpContext(contexte);
    });
    auto* tout = new QVBoxLayout(this);
    tout->addWidget(pages);
    tout->addLayout(boutons);
    connect(btPrecedent, &QPushButton::clicked, this, guarded([this] { Precedent(); }));
    connect(btSuivant, &QPushButton::clicked, this, guarded([this] { Suivant(); }));
    connect(btTerminer, &QPushButton::clicked, this, guarded([this] { Terminer(); }));
    connect(btAnnuler, &QPushButton::clicked, this, [this] { reject(); });
    connect(btFermer, &QPushButton::clicked, this, [this] { accept(); });
    activer();
}

// Members are destroyed before the child widgets, so the grid would otherwise outlive the query
// its model reads.
TfrmAssistValidDBM::~TfrmAssistValidDBM() {
    // The grid's model lets go of the query before the query goes.
    if (grilleContributions)
        if (auto* m = qobject_cast<DatasetTableModel*>(grilleContributions->model())) m->SetDataset(nullptr);
}

// The phrases are exchanged before the number goes in, because the searched text contains the
// underscore. With number 12, type 4 reads "la décision de l'ordonnateur N° 12", while type 3
// loses the number with its phrase.
QString TfrmAssistValidDBM::remplacer(QString t) const {
    if (infos_.type == 3)
        t.replace(QStringLiteral("la D.B.M. N° _"), QStringLiteral("l'inscription d'office"));
    else if (infos_.type == 4)
        t.replace(QStringLiteral("la D.B.M. N° _"), QStringLiteral("la décision de l'ordonnateur N° _"));
    return t.replace(QLatin1Char('_'), QString::number(numero_));
}

int TfrmAssistValidDBM::PageCourante() const { return pages->currentIndex(); }

void TfrmAssistValidDBM::activer() {
    const int p = pages->currentIndex();
    const QString nom = noms_.value(p);
    const bool fin = nom == QLatin1String("Page_3");
    btPrecedent->setVisible(p > 0 && !fin);
    // Hidden from the page before last. With four pages, index 1 gives 2 < 3 and shows the button;
    // index 2 gives 3 < 3 and hides it, leaving Terminer.
    btSuivant->setVisible(p + 1 < noms_.size() - 1 && !fin);
    btSuivant->setEnabled(nom != QLatin1String("Page_1") || lettreImprimee_);
    btTerminer->setVisible(nom == QLatin1String("Page_2"));
    btTerminer->setDefault(nom == QLatin1String("Page_2"));
    // Cancel and Close exchange places once the validation has ended.
    btAnnuler->setVisible(!termine_);
    btFermer->setVisible(termine_);
}

void TfrmAssistValidDBM::Suivant() {
    // Tested here too, so that a direct call cannot pass the letter page before the letter is
    // printed.
    if (!btSuivant->isEnabled()) return;
    // Stops at Page_2; Page_3 is reached through Terminer alone.
    if (pages->currentIndex() + 1 < noms_.indexOf(QStringLiteral("Page_3"))) pages->setCurrentIndex(pages->currentIndex() + 1);
    activer();
}

void TfrmAssistValidDBM::Precedent() {
    if (pages->currentIndex() > 0) pages->setCurrentIndex(pages->currentIndex() - 1);
    activer();
}

void TfrmAssistValidDBM::Editer() {
    // The print stands first in the expression, so a second click prints again. Once printed, the
    // letter counts as such even if a later print is given up.
    lettreImprimee_ = session_.Edition().EditerLettre(session_.Gestion(), infos_, date_, numero_) || lettreImprimee_;
    activer();
}

void TfrmAssistValidDBM::Terminer() {
    // Does nothing on another page, so the validation cannot start before the pages leading to it.
    if (noms_.value(pages->currentIndex()) != QLatin1String("Page_2")) return;
    try {
        ValiderDBM(session_.Gestion(), infos_, numero_, date_);
    } catch (const std::exception&) {
        // The error ends here: the wizard closes as rejected, and its caller gets 2, as after a
        // cancel.
        MessageDlgQOR(QStringLiteral("Une erreur est survenue pendant la validation.\r\nCelle-ci a été annulée."), mtWarning,
                      mbOKOnly, 0);
        termine_ = true;  // closes without asking
        done(QDialog::Rejected);
        return;
    }
    termine_ = true;
    pages->setCurrentIndex(noms_.indexOf(QStringLiteral("Page_3")));
    activer();
    done(QDialog::Accepted);
}

// Cancel, Escape and the title bar's close button all come through here; the question is asked as
// long as the validation has not ended.
void TfrmAssistValidDBM::reject() {
    if (!termine_ &&
        MessageDlgQOR(QStringLiteral("Quitter \"%1\" sans terminer l'opération en cours ?").arg(windowTitle()),
                      mtConfirmation, mbYesNo, 0) != mrYes)
        return;
    QDialog::reject();
}

int TfrmAssistValidDBM::ShowCreateModal(TdmGestionDBM& session, TDBMInfos& infos) {
    TfrmAssistValidDBM w(session, infos);
    // Turns the dialog's result into 1 for a completed validation and 2 for anything else.
    return w.exec() == QDialog::Accepted ? 1 : 2;
}

// The openers ignore the requested mode; the action alone fixes the kind, 0 or 1.
void RegisterDecisionManagementWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionDOGestion"), [](const ActionDef&, TFormMode) {
        TfrmVisuDBMValid::ShowCreate(0, QStringLiteral("Gestion des décisions de l'ordonnateur"));
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionDBMGestion"), [](const ActionDef&, TFormMode) {
        TfrmVisuDBMValid::ShowCreate(1, QStringLiteral("Gestion des DBM"));
    });
}

}  // namespace qor::pilvo::budget_decisions
