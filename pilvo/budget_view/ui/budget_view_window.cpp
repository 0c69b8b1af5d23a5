/*
 * Shows one budget in two tabs, a tree with a detail list and a filterable table, both filled from
 * the single tree of records that modele_ holds. Actualiser reloads everything: it rebuilds that
 * tree, rereads the services, then refills the table, the totals and the list. Tree items, lignes_
 * and lignesListe_ keep raw pointers into modele_, so they are emptied before it is replaced.
 * While code changes the widgets itself, chargement_ makes the selection and filter handlers
 * ignore the resulting signals. Printing passes the current node of the visible tab to the print
 * dialog.
 */
#include "pilvo/budget_view/ui/budget_view_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "pilvo/budget_view/ui/budget_print_dialog.h"
#include "pilvo/transfers/ui/budget_set_window.h"

namespace qor::pilvo::budget_view {

namespace {

// Item data under this role is the address of the item's TNoeudArbre, stored as const void*;
// noeud() casts it back, so both sides must keep the same pointer type.
constexpr int kRoleNoeud = Qt::UserRole + 1;

QString montant(Currency v) {
    return TdmModeleModule::FormatMontant(v);
}

// The code part of a service line: what comes before the first '-', trimmed.
QString partieCode(const QString& ligne) {
    return ligne.section(QLatin1Char('-'), 0, 0).trimmed();
}

QTableWidget* grilleTotaux(QWidget* parent) {
    auto* g = new QTableWidget(3, 3, parent);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::NoSelection);
    g->setFocusPolicy(Qt::NoFocus);
    for (int c = 0; c < 3; ++c) g->setColumnWidth(c, 165);
    // The height is fixed for three rows, a title and two sides. A grid that shows a single side
    // has only two rows but keeps this height, so the layout does not jump when the tree selection
    // changes.
    g->setFixedHeight(3 * g->verticalHeader()->defaultSectionSize() + 4);
    // Cells take the button colour as background, so the grid reads as part of the panel and not
    // as an editable field.
    g->setPalette([&] {
        QPalette p = g->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        return p;
    }());
    return g;
}

void cellule(QTableWidget* g, int r, int c, const QString& t, Qt::Alignment a) {
    auto* i = new QTableWidgetItem(t);
    i->setTextAlignment(a | Qt::AlignVCenter);
    g->setItem(r, c, i);
}

// The totals grid: its title row, then one row per (caption, budget, available amount).
void remplirTotaux(QTableWidget* g, const std::vector<std::tuple<QString, Currency, Currency>>& lignes) {
    g->clearContents();
    // Two lines give three rows and one line gives two, so the row left by a previous root
    // selection disappears. The top left cell stays empty, as the title row has captions for the
    // amounts only.
    g->setRowCount(1 + static_cast<int>(lignes.size()));
    cellule(g, 0, 1, QStringLiteral("Budget"), Qt::AlignHCenter);
    cellule(g, 0, 2, QStringLiteral("Disponible"), Qt::AlignHCenter);
    int r = 1;
    for (const auto& [libelle, budget, disponible] : lignes) {
        cellule(g, r, 0, libelle, Qt::AlignLeft);
        cellule(g, r, 1, montant(budget), Qt::AlignRight);
        cellule(g, r, 2, montant(disponible), Qt::AlignRight);
        ++r;
    }
}

void zeroTotaux(QTableWidget* g) {
    remplirTotaux(g, {{QStringLiteral("Dépenses :"), Currency(), Currency()},
                      {QStringLiteral("Recettes :"), Currency(), Currency()}});
}

}  // namespace

TfrmVisuBudget::TfrmVisuBudget(QWidget* parent, TFormMode mode, std::unique_ptr<TdmBudget> dm)
    : MergingChildWindow(parent), mode_(mode) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmVisuBudget"));
    SetHelpContext(280);
    // Without a data module from the caller, one is built on the main module and the current
    // session; dmMain() must then be non-null. The title below already reads the establishment
    // from it.
    dm_ = dm ? std::move(dm) : std::make_unique<TdmBudget>(*dmMain(), ContexteSession());
    setWindowTitle(QStringLiteral("Visualisation du budget - ") + dm_->Session().etablissementId);

    // ---- actions and the window's own menu ----
    const auto separateur = [this] {
        // Separators join actions_ like real actions because the menu and both context menus are
        // filled from that list; its order is their order.
        auto* s = new QAction(this);
        s->setSeparator(true);
        actions_ << s;
        return s;
    };
    QAction* sep1 = separateur();
    QAction* transfert =
        creerAction(QStringLiteral("ActionTransfertBudget"), QStringLiteral("&Transférer budget..."),
                    QStringLiteral("Transférer le budget"));
    connect(transfert, &QAction::triggered, this, guarded([this] { transfers::OuvrirTransfertBudget(this); }));
    QAction* sep2 = separateur();
    // Outside read-write mode the transfer disappears together with its two separators, so no
    // stray lines remain at the top of the menus.
    for (QAction* a : {sep1, transfert, sep2}) a->setVisible(mode == fmReadWrite);
    QAction* imprimer = creerAction(QStringLiteral("ActionImpression"), QStringLiteral("&Imprimer..."),
                                    QStringLiteral("Impression"));
    imprimer->setStatusTip(QStringLiteral("mpression du ou des chapitres sélectionnés"));
    imprimer->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    connect(imprimer, &QAction::triggered, this, guarded([this] { Imprimer(); }));
    QAction* actualiser = creerAction(QStringLiteral("ActionActualiser"), QStringLiteral("&Actualiser"),
                                      QStringLiteral("Actualise"));
    actualiser->setStatusTip(QStringLiteral("Relire toutes les informations concernant le budget"));
    actualiser->setShortcut(QKeySequence(Qt::Key_F5));
    connect(actualiser, &QAction::triggered, this, guarded([this] { Actualiser(); }));
    // The shortcuts work only while the focus is in this window or one of its children, so F5 or
    // Ctrl+P in another window does not act here.
    for (QAction* a : actions_) a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A widget shortcut needs its action attached to a widget. Attached to the window, it also
    // answers from the combos and the detail list, not just from the tree and the table that
    // receive the actions below.
    addActions({imprimer, actualiser});
    // The bar is never displayed here; it only parents MenuBudget.
    auto* barre = new QMenuBar(this);
    barre->hide();
    MenuBudget = barre->addMenu(QStringLiteral("&Budget"));
    MenuBudget->addActions(actions_);

    // ---- "Arbre" ----
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    onglets = new QTabWidget(this);
    layout->addWidget(onglets);
    auto* pageArbre = new QWidget(onglets);
    auto* la = new QHBoxLayout(pageArbre);
    auto* split = new QSplitter(pageArbre);
    arbre = new QTreeWidget(split);
    arbre->setHeaderHidden(true);
    // itemEntered, which feeds the tooltip and the status tip, is emitted only when mouse tracking
    // is on.
    arbre->setMouseTracking(true);
    arbre->setContextMenuPolicy(Qt::ActionsContextMenu);
    arbre->addActions(actions_);
    auto* droite = new QWidget(split);
    auto* ld = new QVBoxLayout(droite);
    ld->setContentsMargins(0, 0, 0, 0);
    titreListe = new QLabel(droite);
    liste = new QTableWidget(droite);
    liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liste->setSelectionBehavior(QAbstractItemView::SelectRows);
    liste->setSelectionMode(QAbstractItemView::SingleSelection);
    liste->verticalHeader()->hide();
    liste->installEventFilter(this);
    totauxArbre = grilleTotaux(droite);
    ld->addWidget(titreListe);
    ld->addWidget(liste, 1);
    ld->addWidget(totauxArbre);
    split->setStretchFactor(1, 3);
    la->addWidget(split);
    onglets->addTab(pageArbre, QStringLiteral("Arbre"));

    // ---- "Tableau" ----
    auto* pageTableau = new QWidget(onglets);
    auto* lt = new QVBoxLayout(pageTableau);
    auto* haut = new QHBoxLayout;
    // The label's buddy makes its mnemonic move the focus to the combo. cbService is added without
    // a label, since it only completes the "Sélectionner" choice beside it.
    const auto etiquette = [&](const QString& t, QWidget* pour) {
        auto* l = new QLabel(t, pageTableau);
        l->setBuddy(pour);
        haut->addWidget(l);
        haut->addWidget(pour);
    };
    // The position of each entry is its meaning: the index goes as it is to LignesServices,
    // ColonnesTableau and LignesTableau and is compared with slService and slDepenses. Reordering
    // the texts would change what each one selects.
    cbSelection = new QComboBox(pageTableau);
    cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Les dépenses"),
                           QStringLiteral("Les recettes"), QStringLiteral("Un service")});
    cbService = new QComboBox(pageTableau);
    cbService->setEditable(true);
    cbService->setInsertPolicy(QComboBox::NoInsert);
    cbService->setMinimumWidth(220);
    // Index 1 stands for the detailed level wherever this combo is read.
    cbNiveau = new QComboBox(pageTableau);
    cbNiveau->addItems({QStringLiteral("Niveau global"), QStringLiteral("Niveau détail")});
    cbAtteindre = new QComboBox(pageTableau);
    cbAtteindre->setEditable(true);
    cbAtteindre->setInsertPolicy(QComboBox::NoInsert);
    cbAtteindre->setMinimumWidth(220);
    etiquette(QStringLiteral("&Sélectionner"), cbSelection);
    haut->addWidget(cbService);
    etiquette(QStringLiteral("&Présenter par"), cbNiveau);
    etiquette(QStringLiteral("A&tteindre le service"), cbAtteindre);
    haut->addStretch(1);
    lt->addLayout(haut);
    tableau = new QTableWidget(pageTableau);
    tableau->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableau->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableau->setSelectionMode(QAbstractItemView::SingleSelection);
    tableau->verticalHeader()->hide();
    tableau->setContextMenuPolicy(Qt::ActionsContextMenu);
    tableau->addActions(actions_);
    totauxTableau = grilleTotaux(pageTableau);
    lt->addWidget(tableau, 1);
    lt->addWidget(totauxTableau);
    onglets->addTab(pageTableau, QStringLiteral("Tableau"));

    zeroTotaux(totauxArbre);
    zeroTotaux(totauxTableau);

    // Connected only after the combos and tabs are filled, because adding the first entries
    // already emits index changes and modele_ is still empty at that point.
    connect(arbre, &QTreeWidget::currentItemChanged, this,
            guarded([this](QTreeWidgetItem* item, QTreeWidgetItem*) {
                if (!chargement_) SelectionnerNoeud(item);
            }));
    connect(arbre, &QTreeWidget::itemEntered, this, [this](QTreeWidgetItem* item, int) {
        const QString h = IndiceNoeud(item);
        arbre->setToolTip(h);
        arbre->setStatusTip(h);
    });
    connect(liste, &QTableWidget::cellDoubleClicked, this, guarded([this](int r, int) { Descendre(r); }));
    connect(onglets, &QTabWidget::currentChanged, this, guarded([this](int i) { changerOnglet(i); }));
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int i) {
                if (!chargement_) ChoisirSelection(i);
            }));
    connect(cbNiveau, &QComboBox::currentIndexChanged, this, guarded([this](int i) {
                if (!chargement_) ChoisirNiveau(i);
            }));
    // Picking an entry and typing are separate signals, and both lead to ChoisirService.
    // textEdited reports only the user's typing, so text set by code does not come back through
    // it.
    connect(cbService, &QComboBox::textActivated, this, guarded([this](const QString& t) {
                if (!chargement_) ChoisirService(t);
            }));
    connect(cbService->lineEdit(), &QLineEdit::textEdited, this, guarded([this](const QString& t) {
                if (!chargement_) ChoisirService(t);
            }));
    connect(cbAtteindre->lineEdit(), &QLineEdit::textEdited, this, guarded([this](const QString& t) {
                if (!chargement_) Atteindre(t);
            }));

    // First load, once all widgets exist and are connected.
    Actualiser();
}

TfrmVisuBudget::~TfrmVisuBudget() {
    // The lines point into the tree's records: they go first.
    chargement_ = true;
    lignes_.clear();
    lignesListe_.clear();
}

// Keeps a single budget window. An open one is brought forward as it is, with the mode it was
// created with and the data it last loaded. A new one gets a fresh snapshot before construction,
// because the constructor already reads the budget; it deletes itself on closing, so the caller
// must not free the returned pointer.
TfrmVisuBudget* TfrmVisuBudget::OuvrirVisuBudget(TFormMode mode) {
    ChildWindowHost* host = CurrentChildWindowHost();
    if (auto* existant = FindChildWindow<TfrmVisuBudget>()) {
        if (host) host->ShowChild(existant);
        existant->showNormal();
        return existant;
    }
    // What the view reads is what the other workstations committed.
    if (dmMain()) dmMain()->RafraichirInstantane();
    auto* w = new TfrmVisuBudget(nullptr, mode);
    host ? host->AddChild(w) : w->show();
    return w;
}

QList<QAction*> TfrmVisuBudget::ToolBarActions() const {
    return actions_;
}

QAction* TfrmVisuBudget::creerAction(const QString& name, const QString& caption, const QString& hint) {
    return NewWindowAction(this, actions_, name, caption, hint);
}

QAction* TfrmVisuBudget::Action(const QString& name) const {
    return FindWindowAction(actions_, name);
}

// The result belongs to modele_ and is valid only until the next construireArbre. A null item
// gives null, which callers treat as nothing selected.
const TNoeudArbre* TfrmVisuBudget::noeud(QTreeWidgetItem* item) const {
    return item ? static_cast<const TNoeudArbre*>(item->data(0, kRoleNoeud).value<const void*>()) : nullptr;
}

// ---- "Arbre" ----

void TfrmVisuBudget::construireArbre() {
    // Items and lines that point into the old tree go first, since assigning modele_ frees the
    // records behind them. The flag keeps clear() from running the selection handler on nodes that
    // are going away.
    chargement_ = true;
    arbre->clear();
    lignes_.clear();
    lignesListe_.clear();
    liste->setRowCount(0);
    tableau->setRowCount(0);
    modele_ = dm_->ConstruireArbre();
    // Adds a node, then its children in their order. It is a std::function because a lambda held
    // in an auto variable could not call itself by name.
    std::function<void(const TNoeudArbre&, QTreeWidgetItem*)> ajouter = [&](const TNoeudArbre& n,
                                                                            QTreeWidgetItem* parent) {
        auto* item = parent ? new QTreeWidgetItem(parent, QStringList{n.texte})
                            : new QTreeWidgetItem(arbre, QStringList{n.texte});
        // The address stays good while modele_ lives, because each child is held through a pointer
        // and does not move.
        item->setData(0, kRoleNoeud, QVariant::fromValue(static_cast<const void*>(&n)));
        // n.image indexes this table directly, so it must lie between 0 and 5; a new kind of node
        // image needs its own entry here.
        static const QStyle::StandardPixmap images[] = {QStyle::SP_DirHomeIcon, QStyle::SP_ArrowUp,
                                                        QStyle::SP_ArrowDown,   QStyle::SP_DirIcon,
                                                        QStyle::SP_DirLinkIcon, QStyle::SP_FileIcon};
        item->setIcon(0, style()->standardIcon(images[n.image]));
        for (const auto& f : n.fils) ajouter(*f, item);
    };
    ajouter(*modele_, nullptr);
    arbre->topLevelItem(0)->setExpanded(true);
    chargement_ = false;
}

// The order matters: filling the table reads modele_, and filling the service combos reads
// services_, so both are loaded before ChoisirSelection reapplies the current filter. The tree
// then returns to its root, whatever was selected before the refresh.
void TfrmVisuBudget::Actualiser() {
    construireArbre();
    services_ = dm_->ServicesListes();
    ChoisirSelection(cbSelection->currentIndex());
    totauxDuTableau();
    arbre->setCurrentItem(arbre->topLevelItem(0));
    // Called directly as well because no signal comes when the root is already current; a second
    // fill gives the same result.
    SelectionnerNoeud(arbre->topLevelItem(0));
    if (tableau->rowCount() > 0) tableau->selectRow(0);
}

// Follows a path of node texts joined by '/', starting with the root's own text. Each part must
// equal a child's text exactly, the first match wins, and one part without a match makes the whole
// result null.
QTreeWidgetItem* TfrmVisuBudget::Noeud(const QString& chemin) const {
    QTreeWidgetItem* item = nullptr;
    for (const QString& t : chemin.split(QLatin1Char('/'))) {
        QTreeWidgetItem* trouve = nullptr;
        const int n = item ? item->childCount() : arbre->topLevelItemCount();
        for (int i = 0; i < n && !trouve; ++i) {
            QTreeWidgetItem* c = item ? item->child(i) : arbre->topLevelItem(i);
            if (c->text(0) == t) trouve = c;
        }
        if (!trouve) return nullptr;
        item = trouve;
    }
    return item;
}

// Fills the title, list and totals for a tree node. A null item empties the title and the list but
// leaves the totals as they were. liste and lignesListe_ are cleared and filled together: row r of
// the list is lignesListe_[r], which Descendre relies on.
void TfrmVisuBudget::SelectionnerNoeud(QTreeWidgetItem* item) {
    const TNoeudArbre* n = noeud(item);
    liste->clear();
    liste->setRowCount(0);
    lignesListe_.clear();
    if (!n) {
        liste->setColumnCount(0);
        titreListe->clear();
        return;
    }
    const TInfoNode& i = *n->info;
    // Whatever is not revenue counts as expenses. At the root this value goes unused, since both
    // sides are shown there.
    const int cote = i.Utilisation == cbRecettes ? cbRecettes : cbDepenses;
    if (n->niveau == 0) {
        remplirTotaux(totauxArbre,
                      {{QStringLiteral("Dépenses :"), i.Depenses, i.SommeDisponible(cbDepenses)},
                       {QStringLiteral("Recettes :"), i.Recettes, i.SommeDisponible(cbRecettes)}});
    } else {
        remplirTotaux(totauxArbre,
                      {{cote == cbRecettes ? QStringLiteral("Recettes :") : QStringLiteral("Dépenses :"),
                        i.SommeBudget(cote), i.SommeDisponible(cote)}});
    }
    // The level decides the layout: 0 is the whole budget, 1 one side, 2 a service and 3 a domain
    // within a service.
    if (n->niveau == 0)
        titreListe->setText(QStringLiteral(" Budget"));
    else if (n->niveau == 1)
        titreListe->setText(QStringLiteral(" Services de ") + n->texte);
    else if (n->niveau == 2)
        titreListe->setText(QStringLiteral(" Service ") + i.Code + QStringLiteral(" - ") + i.Libelle);
    else
        titreListe->setText(QStringLiteral(" Service ") + i.Code + QStringLiteral(" - Domaine ") +
                            i.DomaineCode + QStringLiteral(" - ") + i.DomaineLibelle);

    struct Colonne {
        QString titre;
        int largeur;
        bool droite;
    };
    std::vector<Colonne> colonnes;
    // The two upper levels list services, the lower ones budget lines. The root has five columns,
    // a side four; a revenue service has five with its domain and account, an expense domain only
    // three.
    const bool services = n->niveau <= 1;
    if (services) {
        colonnes = {{QStringLiteral("Service"), 100, false}};
        // The root lists both sides, a service of both twice: each line says its side.
        if (n->niveau == 0) colonnes.push_back({QStringLiteral("Utilisation"), 100, false});
        colonnes.insert(colonnes.end(), {{QStringLiteral("Ouvertures de crédits"), 180, true},
                                         {QStringLiteral("Prévisions de recettes"), 180, true},
                                         {QStringLiteral("Disponible"), 180, true}});
    } else {
        if (n->niveau == 2) colonnes.push_back({QStringLiteral("Domaine"), 100, false});
        colonnes.push_back({QStringLiteral("Activité"), 100, false});
        if (cote == cbRecettes) colonnes.push_back({QStringLiteral("Compte"), 100, true});
        colonnes.push_back({QStringLiteral("Budget"), 120, true});
        colonnes.push_back({QStringLiteral("Disponible"), 120, true});
    }
    liste->setColumnCount(static_cast<int>(colonnes.size()));
    QStringList titres;
    for (const Colonne& c : colonnes) titres << c.titre;
    liste->setHorizontalHeaderLabels(titres);
    for (int c = 0; c < static_cast<int>(colonnes.size()); ++c)
        liste->setColumnWidth(c, colonnes[static_cast<size_t>(c)].largeur);
    const QIcon image = item->icon(0);
    for (const auto& e : i.Enfants) {
        // The cells must follow the same order and conditions as the columns above, because a
        // cell's position picks its alignment from colonnes. At the root, an expense service of
        // 500 gives its code, its side, 500, an empty revenue cell and its available amount.
        QStringList cellules;
        if (services) {
            const QString m = montant(e->Montant);
            cellules << e->Code;
            if (n->niveau == 0) cellules << TexteCote(e->Utilisation);
            cellules << (e->Utilisation == cbDepenses ? m : QString())
                     << (e->Utilisation == cbRecettes ? m : QString()) << montant(e->Disponible);
        } else {
            if (n->niveau == 2) cellules << e->DomaineCode;
            cellules << e->ActiviteCode;
            if (cote == cbRecettes) cellules << e->CompteNumero;
            cellules << montant(e->Montant) << montant(e->Disponible);
        }
        const int r = liste->rowCount();
        liste->insertRow(r);
        for (int c = 0; c < cellules.size(); ++c) {
            auto* cell = new QTableWidgetItem(cellules[c]);
            if (c == 0) cell->setIcon(image);
            cell->setTextAlignment(
                (colonnes[static_cast<size_t>(c)].droite ? Qt::AlignRight : Qt::AlignLeft) |
                Qt::AlignVCenter);
            liste->setItem(r, c, cell);
        }
        lignesListe_.push_back(e.get());
    }
    if (liste->rowCount() > 0) liste->selectRow(0);
}

// Opens the tree node that matches a line of the list. Budget lines under a domain have nothing
// below them, so level 3 returns at once, as does a row outside the list, such as -1 when no row
// is current.
void TfrmVisuBudget::Descendre(int ligne) {
    const TNoeudArbre* n = noeud(arbre->currentItem());
    if (!n || n->niveau > 2 || ligne < 0 || ligne >= static_cast<int>(lignesListe_.size())) return;
    const TInfoNode& l = *lignesListe_[static_cast<size_t>(ligne)];
    QTreeWidgetItem* cible = nullptr;
    if (n->niveau <= 1) {
        // The root's first child is the expense side and its second the revenue side. Taking the
        // side from the line itself lets a service that exists on both sides open the right one
        // from the root.
        QTreeWidgetItem* groupe = arbre->topLevelItem(0)->child(l.Utilisation == cbRecettes ? 1 : 0);
        for (int i = 0; groupe && i < groupe->childCount() && !cible; ++i)
            if (groupe->child(i)->text(0) == l.Code) cible = groupe->child(i);
    } else {
        QTreeWidgetItem* service = arbre->currentItem();
        // Trailing blanks are dropped before the comparison with the node's text: "EPS  " finds
        // the node "EPS".
        QString code = l.DomaineCode;
        while (code.endsWith(QLatin1Char(' '))) code.chop(1);
        for (int i = 0; i < service->childCount() && !cible; ++i)
            if (service->child(i)->text(0) == code) cible = service->child(i);
    }
    if (cible) {
        // Changing the current item emits the signal that refills the list, so no direct call is
        // needed.
        arbre->setCurrentItem(cible);
    } else {
        // A line without a node of its own leaves the tree with nothing selected. Signals are
        // muted so that the list is emptied once, by the call below; NoeudCourant then returns
        // null for this tab.
        chargement_ = true;
        arbre->setCurrentItem(nullptr);
        arbre->clearSelection();
        chargement_ = false;
        SelectionnerNoeud(nullptr);
    }
}

// Return and Enter in the list act like a double click. The handler is not reached through a
// guarded connection, hence RunGuarded, and returning true stops the table from handling the key
// too.
bool TfrmVisuBudget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == liste && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            RunGuarded([this] { Descendre(liste->currentRow()); });
            return true;
        }
    }
    return MergingChildWindow::eventFilter(watched, event);
}

QString TfrmVisuBudget::IndiceNoeud(QTreeWidgetItem* item) const {
    const TNoeudArbre* n = noeud(item);
    if (!n) return {};
    const TInfoNode& i = *n->info;
    if (n->niveau == 0)
        return QStringLiteral("Dépenses : %1 dont disponible : %2 - Recettes : %3 dont disponible %4")
            .arg(montant(i.Depenses), montant(i.SommeDisponible(cbDepenses)), montant(i.Recettes),
                 montant(i.SommeDisponible(cbRecettes)));
    if (n->niveau == 1 && i.Utilisation == cbDepenses)
        return QStringLiteral("Dépenses : %1 - Disponible : %2")
            .arg(montant(i.Depenses), montant(i.Disponible));
    if (n->niveau == 1)
        return QStringLiteral("Recettes : %1 - Disponible : %2")
            .arg(montant(i.Recettes), montant(i.Disponible));
    // The multi-argument arg() fills all places in one pass, so a label that itself contains "%3"
    // is not replaced by an amount.
    if (n->niveau == 2)
        return QStringLiteral("Service %1 - %2 : Budget : %3 - Disponible : %4")
            .arg(i.Code, i.Libelle, montant(i.Montant), montant(i.Disponible));
    if (n->niveau == 3)
        return QStringLiteral("Domaine %1 - %2 : Budget : %3 - Disponible : %4")
            .arg(i.DomaineCode, i.DomaineLibelle, montant(i.SommeBudget(i.Utilisation)),
                 montant(i.SommeDisponible(i.Utilisation)));
    return {};
}

// ---- "Tableau" ----

void TfrmVisuBudget::remplirServices() {
    // One index serves three containers: entry i of cbService, entry i of cbAtteindre and ids_[i]
    // are the same service. They must be filled together and in the same order.
    chargement_ = true;
    cbService->clear();
    cbAtteindre->clear();
    ids_.clear();
    for (const TLigneService& l : LignesServices(services_, cbSelection->currentIndex())) {
        cbService->addItem(l.texte);
        cbAtteindre->addItem(l.texte);
        ids_ << l.serviceReferenceId;
    }
    cbService->setCurrentIndex(cbService->count() > 0 ? 0 : -1);
    chargement_ = false;
}

void TfrmVisuBudget::colonnesTableau() {
    const QStringList titres = ColonnesTableau(cbSelection->currentIndex(), cbNiveau->currentIndex() == 1);
    tableau->clear();
    tableau->setRowCount(0);
    tableau->setColumnCount(static_cast<int>(titres.size()));
    tableau->setHorizontalHeaderLabels(titres);
    // The last three columns hold amounts and are wide, like the first. With six columns, 0 and 3
    // to 5 get 150, while 1 and 2 get 100.
    for (int c = 0; c < titres.size(); ++c)
        tableau->setColumnWidth(c, c == 0 ? 150 : titres.size() - c <= 3 ? 150 : 100);
}

void TfrmVisuBudget::remplirTableau() {
    const int selection = cbSelection->currentIndex();
    const bool detail = cbNiveau->currentIndex() == 1;
    const int choisi = cbService->currentIndex();
    // With no service chosen, the index is -1 and the id stays empty.
    const QString id = choisi >= 0 && choisi < ids_.size() ? ids_[choisi] : QString();
    tableau->setRowCount(0);
    lignes_ = LignesTableau(*modele_, selection, id, detail, detail && selection != slDepenses);
    // First amount column, counted from the columns that colonnesTableau has set, so that method
    // must run before this one. With six columns it is 3, and cells 3 to 5 are aligned right.
    const int montants = tableau->columnCount() - 3;
    // Row r shows lignes_[r], and NoeudCourant finds the record by that position. Sorting or
    // inserting rows in the widget alone would break the link.
    for (const TLigneTableau& l : lignes_) {
        const int r = tableau->rowCount();
        tableau->insertRow(r);
        for (int c = 0; c < l.cellules.size(); ++c) {
            auto* cell = new QTableWidgetItem(l.cellules[c]);
            cell->setTextAlignment((c >= montants ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            tableau->setItem(r, c, cell);
        }
    }
    if (tableau->rowCount() > 0) tableau->selectRow(0);
}

void TfrmVisuBudget::ChoisirSelection(int index) {
    // Muted because setCurrentIndex would otherwise call this method again. The combo is moved
    // only when the caller asks for another index than the one shown.
    chargement_ = true;
    if (cbSelection->currentIndex() != index) cbSelection->setCurrentIndex(index);
    chargement_ = false;
    colonnesTableau();
    if (index != slService) {
        // The service list is rebuilt even though cbService is hidden here: it is the list that
        // "Un service" will offer afterwards. Both combos are then left without a choice, so
        // remplirTableau passes an empty id.
        remplirServices();
        chargement_ = true;
        cbService->setCurrentIndex(-1);
        cbAtteindre->setCurrentIndex(-1);
        chargement_ = false;
        cbAtteindre->setEnabled(true);
        cbService->setVisible(false);
    } else {
        // The lines of "Un service" are those of the choice made before it.
        if (cbService->currentIndex() < 0 && cbService->count() > 0) cbService->setCurrentIndex(0);
        cbService->setVisible(true);
        // The table holds a single service now, so there is nothing to jump to.
        cbAtteindre->setEditText(QString());
        cbAtteindre->setEnabled(false);
    }
    remplirTableau();
}

void TfrmVisuBudget::ChoisirNiveau(int index) {
    chargement_ = true;
    if (cbNiveau->currentIndex() != index) cbNiveau->setCurrentIndex(index);
    chargement_ = false;
    // The level changes the set of columns, so headers are rebuilt before the rows, which count on
    // them.
    colonnesTableau();
    remplirTableau();
}

// Accepts either the code or the whole line, ignoring case: with a line "AP - Sport", both "ap"
// and "ap - sport" select it. Called at each keystroke, it does nothing while the text matches no
// service, so the table keeps its previous lines.
void TfrmVisuBudget::ChoisirService(const QString& texte) {
    for (int i = 0; i < cbService->count(); ++i) {
        const QString l = cbService->itemText(i);
        if (partieCode(l).compare(texte.trimmed(), Qt::CaseInsensitive) == 0 ||
            l.compare(texte, Qt::CaseInsensitive) == 0) {
            chargement_ = true;
            cbService->setCurrentIndex(i);
            chargement_ = false;
            remplirTableau();
            return;
        }
    }
}

void TfrmVisuBudget::Atteindre(const QString& texte) {
    for (int i = 0; i < cbAtteindre->count(); ++i) {
        const QString l = cbAtteindre->itemText(i);
        const QString code = partieCode(l);
        if (code.compare(texte, Qt::CaseInsensitive) != 0 && l.compare(texte, Qt::CaseInsensitive) != 0)
            continue;
        chargement_ = true;
        cbAtteindre->setCurrentIndex(i);
        cbAtteindre->lineEdit()->setText(l);
        // The completed part is selected so that the next key replaces it. Typing "AP" for "AP -
        // Sport" selects 8 characters from position 2.
        cbAtteindre->lineEdit()->setSelection(static_cast<int>(texte.size()),
                                              static_cast<int>(l.size() - texte.size()));
        chargement_ = false;
        // The next line of that service after the current one, from the top again after the last.
        const int n = tableau->rowCount();
        const int depart = tableau->currentRow();
        for (int k = 1; k <= n; ++k) {
            // Starts after the current row and wraps. With 5 rows and row 3 current, the order is
            // 4, 0, 1, 2, 3, the current row coming last; without a current row, -1 makes it start
            // at 0. An empty table never enters the loop, so n is not 0 here.
            const int r = (depart + k) % n;
            const QTableWidgetItem* cell = tableau->item(r, 0);
            if (cell && cell->text().startsWith(code, Qt::CaseInsensitive)) {
                tableau->selectRow(r);
                tableau->scrollToItem(tableau->item(r, 0));
                break;
            }
        }
        return;
    }
}

void TfrmVisuBudget::totauxDuTableau() {
    // The totals come from the root, so they cover the whole budget whatever the filters show;
    // that is why only Actualiser refreshes them.
    const TInfoNode& r = *modele_->info;
    remplirTotaux(totauxTableau, {{QStringLiteral("Dépenses :"), r.Depenses, r.SommeDisponible(cbDepenses)},
                                  {QStringLiteral("Recettes :"), r.Recettes, r.SommeDisponible(cbRecettes)}});
}

void TfrmVisuBudget::changerOnglet(int index) {
    // Tab 0 is the tree and the other one the table, the same test as in NoeudCourant.
    SetHelpContext(index == 0 ? 280 : 284);
    if (ChildWindowHost* host = CurrentChildWindowHost())
        if (QToolBar* t = host->MainToolBar()) t->update();
}

// ---- printing ----

const TInfoNode* TfrmVisuBudget::NoeudCourant() const {
    // The tree tab gives its current node, or null when none is selected. The table tab gives the
    // record behind the current row, or the first one when no valid row is current, and null only
    // when it has no lines. The record stays owned by modele_.
    if (onglets->currentIndex() == 0) {
        const TNoeudArbre* n = noeud(arbre->currentItem());
        return n ? n->info.get() : nullptr;
    }
    if (lignes_.empty()) return nullptr;
    const int r = tableau->currentRow();
    return lignes_[static_cast<size_t>(r >= 0 && r < static_cast<int>(lignes_.size()) ? r : 0)].info;
}

void TfrmVisuBudget::Imprimer() {
    // The dialog is modal, so the user cannot refresh the view and free the node while the dialog
    // is on screen.
    AfficherImpressionBudget(*dm_, NoeudCourant(), this);
}

}  // namespace qor::pilvo::budget_view
