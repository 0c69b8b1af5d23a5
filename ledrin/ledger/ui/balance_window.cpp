/*
 * Shows the balance as a tree of root, classes and accounts beside a grid of figures, for general
 * or inactive values, in total or in detail. ConstruireArbre fills the model racine_ and mirrors
 * it in tree items that point into it; Selectionner then has remplir compute figures_ for the
 * node, draw them and set the links to other windows. A change of tab, a change of presentation or
 * F5 rebuilds the tree before selecting again, so node pointers do not outlive a rebuild. The
 * links are registered through static setters and shared by the windows of this class. Printing
 * and extraction go through the data module dm_ with the current value kind.
 */
#include "ledrin/ledger/ui/balance_window.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSplitter>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <array>
#include <map>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/expand_panel.h"
#include "framework/ui/extraction_window.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "ledrin/ledger/balance_report.h"
#include "ledrin/ledger/ui/balance_print_dialog.h"
#include "ledrin/ledger/ui/grid_free_width.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::ledger {

namespace {
// A function-local static is built on the first call, so a link can be registered before any
// window exists, whatever the order of start-up. The two maps of links below work the same way.
TfrmBalances::LienMandats& lienMandats() {
    static TfrmBalances::LienMandats lien;
    return lien;
}
std::map<QString, TfrmBalances::LienOrdres>& liensOrdres() {
    static std::map<QString, TfrmBalances::LienOrdres> liens;
    return liens;
}
// The order links and the classes whose accounts they follow.
constexpr std::array<std::pair<const char*, const char*>, 3> kLiensOrdres{
    {{"ActionVoirReversements", "123456"}, {"ActionVoirRecettes", "1237"}, {"ActionVoirReducRecettes", "1237"}}};
// The account links and the classes of the accounts of the general values they follow.
constexpr std::array<std::pair<const char*, const char*>, 3> kLiensComptes{
    {{"ActionVoirCreances", "4"}, {"ActionVoirOrdresPts", "245"}, {"ActionVoirEncaissements", "245"}}};
// Keyed by action name. The setters and the lookups must use the names listed in kLiensComptes, or
// a registered link is never found.
std::map<QString, TfrmBalances::LienCompte>& liensComptes() {
    static std::map<QString, TfrmBalances::LienCompte> liens;
    return liens;
}
}  // namespace


namespace {

// The hourglass while the figures are computed, restored on every path.
class Sablier {
  public:
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QApplication::restoreOverrideCursor(); }
    // Qt stacks override cursors, so one restore must answer each set. A copy would restore twice
    // for one set, hence no copying; nested objects, on the other hand, pair up correctly.
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;
};

// Holds the address of the item's TNoeudBalance, read back by noeud().
constexpr int kRoleNoeud = Qt::UserRole + 1;

}  // namespace

// A data module passed in is used as it is; without one, the window makes its own from dmMain(),
// which must then exist. A failure here or while the tree is built is logged and thrown on, so the
// caller gets no half-built window.
TfrmBalances::TfrmBalances(QWidget* parent, std::unique_ptr<TdmBalances> dm) : MergingChildWindow(parent) {
    // Closing deletes the window, so it must be created with new, as ShowCreate does, and pointers
    // to it end with the close.
    setAttribute(Qt::WA_DeleteOnClose);
    SetHelpContext(420);
    const auto journaliserEchec = [](const std::exception& e) {
        if (dmMain())
            dmMain()->Log('E', QStringLiteral("LEDR : Erreur à la création du DataModule associé a Balances"),
                          QString::fromUtf8(e.what()));
    };
    try {
        dm_ = dm ? std::move(dm) : std::make_unique<TdmBalances>(*dmMain(), ContexteSession());
    } catch (const std::exception& e) {
        journaliserEchec(e);
        throw;
    }

    auto* layout = new QVBoxLayout(this);
    onglets_ = new QTabBar(this);
    onglets_->addTab(QStringLiteral("Valeurs générales"));
    onglets_->addTab(QStringLiteral("Valeurs inactives"));
    layout->addWidget(onglets_);

    // The presentation folds away to leave the figures the room.
    auto* niveau = new QGroupBox(QStringLiteral("Niveau de présentation"), this);
    auto* niveauLayout = new QHBoxLayout(niveau);
    total_ = new QRadioButton(QStringLiteral("Total"), niveau);
    detail_ = new QRadioButton(QStringLiteral("Détail"), niveau);
    total_->setChecked(true);
    niveauLayout->addWidget(total_);
    niveauLayout->addWidget(detail_);
    panneauNiveau_ = new TExpandPanel(this);
    panneauNiveau_->SetCanClose(false);
    auto* replie = new QVBoxLayout(panneauNiveau_);
    // The top margin keeps a strip as high as the folded panel free, so that the group box begins
    // below it.
    replie->setContentsMargins(2, TCustomExpandPanel::kFoldedHeight, 2, 2);
    replie->addWidget(niveau);
    // Unfolded, the panel is as high as what it holds.
    panneauNiveau_->resize(panneauNiveau_->width(), replie->sizeHint().height());
    layout->addWidget(panneauNiveau_);

    auto* split = new QSplitter(this);
    arbre_ = new QTreeWidget(split);
    arbre_->setHeaderHidden(true);
    grille_ = new QTableWidget(split);
    grille_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille_->horizontalHeader()->hide();
    grille_->verticalHeader()->hide();
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);
    SuivreLargeurLibre(grille_);

    QAction* editer = creerAction(QStringLiteral("ActionEditer"), QStringLiteral("&Editer"), QStringLiteral("Editer"));
    // Disabled until remplir has a node with something to print; the same goes for Extraire below.
    editer->setEnabled(false);
    connect(editer, &QAction::triggered, this, guarded([this] { ActionEditerExecute(); }));
    for (const auto& [nom, libelle, aide] : std::initializer_list<std::array<const char*, 3>>{
             {"ActionVoirMandats", "Voir &Mandats", "Afficher les mandats imputés sur le compte"},
             {"ActionVoirReversements", "Voir Re&versements", "Afficher les reversements imputés sur le compte"},
             {"ActionVoirRecettes", "Voir Rece&ttes", "Afficher les ordres de recettes imputés sur le compte"},
             {"ActionVoirReducRecettes", "Voir &Réductions Recettes",
              "Afficher les ordres de réductions de recettes imputés sur le compte"},
             {"ActionVoirCreances", "Voir &Créances", "Afficher les créances imputées sur le compte"},
             {"ActionVoirEncaissements", "Voir E&ncaissements", "Afficher les encaissements imputés sur le compte"},
             {"ActionVoirOrdresPts", "Voir &Ordres de Paiements", "Afficher les ordres de paiement sur le compte"}}) {
        // The hint is the caption without its shortcut mark: "Voir &Mandats" gives "Voir Mandats".
        QString hint = QString::fromUtf8(libelle).remove(QLatin1Char('&'));
        QAction* a = creerAction(QString::fromLatin1(nom), QString::fromUtf8(libelle), hint);
        a->setStatusTip(QString::fromUtf8(aide));
        a->setEnabled(false);
    }
    connect(Action(QStringLiteral("ActionVoirMandats")), &QAction::triggered, this, guarded([this] {
                // The link is looked up at the click, but the label was found by activerLiens when
                // the account was selected. An empty label means no mandates, and nothing opens.
                if (lienMandats().ouvrir && !libelleMandats_.isEmpty()) lienMandats().ouvrir(libelleMandats_);
            }));
    for (const auto& [nom, classes] : kLiensOrdres)
        connect(Action(QString::fromLatin1(nom)), &QAction::triggered, this, guarded([this, action = QString::fromLatin1(nom)] {
                    // The lambda owns a copy of the action name, the key of both maps: the
                    // registered link, and the label found for the account selected. Both must be
                    // there for a window to open.
                    const auto lien = liensOrdres().find(action);
                    const auto libelle = libellesOrdres_.find(action);
                    if (lien != liensOrdres().end() && lien->second.ouvrir && libelle != libellesOrdres_.end() &&
                        !libelle->second.isEmpty())
                        lien->second.ouvrir(libelle->second);
                }));
    for (const auto& [nom, classes] : kLiensComptes) {
        const QString action = QString::fromLatin1(nom);
        connect(Action(action), &QAction::triggered, this, guarded([this, action] {
                    const auto lien = liensComptes().find(action);
                    const auto ligne = lignesComptes_.find(action);
                    if (lien != liensComptes().end() && lien->second.ouvrir && ligne != lignesComptes_.end() &&
                        !ligne->second.isEmpty())
                        lien->second.ouvrir(ligne->second);
                }));
    }
    QAction* extraire =
        creerAction(QStringLiteral("ActionExtraire"), QStringLiteral("E&xtraire"), QStringLiteral("Extraire"));
    extraire->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+E")));
    extraire->setEnabled(false);
    connect(extraire, &QAction::triggered, this, guarded([this] {
                // ChoixExtraction writes the format and the path through its reference parameters.
                // A path still empty afterwards means no file was chosen, and nothing is
                // extracted.
                int information = 0, format = 1;
                QString chemin;
                TfrmExtractions::ChoixExtraction(QStringLiteral("Extraction de la balance"), 427, information, false,
                                                 false, format, chemin);
                if (!chemin.isEmpty()) Extraire(chemin, format);
            }));
    QAction* actualiser = creerAction(QStringLiteral("ActionActualiser"), QStringLiteral("&Actualiser"),
                                      QStringLiteral("Actualiser"));
    actualiser->setStatusTip(QStringLiteral("Actualiser les données"));
    actualiser->setShortcut(QKeySequence(Qt::Key_F5));
    connect(actualiser, &QAction::triggered, this, guarded([this] { RefreshData(); }));
    // The window's menu "Balance" (it stands in the main window's menu bar while the window is the
    // active child) and the tree's pop-up hold the same items in the same order; the pop-up's
    // default item is "Actualiser".
    const auto separateur = [this] {
        // A new action is needed at each call: a widget holds a given QAction once, so one shared
        // separator would appear in a single place of the menu.
        auto* s = new QAction(this);
        s->setSeparator(true);
        return s;
    };
    QList<QAction*> liens;
    for (const char* nom : {"ActionVoirMandats", "ActionVoirReversements", "ActionVoirRecettes",
                            "ActionVoirReducRecettes", "ActionVoirCreances", "ActionVoirEncaissements",
                            "ActionVoirOrdresPts"})
        if (QAction* a = Action(QString::fromLatin1(nom))) liens << a;
    QList<QAction*> items{editer, separateur()};
    items << liens << separateur() << extraire << separateur() << actualiser;
    // The bar stays hidden in this window and serves as the owner of MenuBalance.
    auto* barre = new QMenuBar(this);
    barre->hide();
    MenuBalance = barre->addMenu(QStringLiteral("Balance"));
    MenuBalance->addActions(items);
    // The tool bar's separators are disabled ones of their own; there Actualiser follows Extraire
    // with none between them.
    const auto separateurBarre = [&separateur] {
        QAction* s = separateur();
        s->setEnabled(false);
        return s;
    };
    barreOutils_ = {separateurBarre(), editer, separateurBarre()};
    barreOutils_ << liens << separateurBarre() << extraire << actualiser;
    auto* popup = new QMenu(this);
    popup->addActions(items);
    popup->setDefaultAction(actualiser);
    arbre_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position of the click relative to its viewport, so it is the
    // viewport, not the tree, that maps it to the screen.
    connect(arbre_, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup->popup(arbre_->viewport()->mapToGlobal(at)); });

    // Connected after the tabs were added, because adding the first tab already emits
    // currentChanged, and that would start a rebuild before the tree is ready.
    connect(onglets_, &QTabBar::currentChanged, this,
            guarded([this](int i) { ChoisirValeurs(i == 0 ? QLatin1Char('G') : QLatin1Char('I')); }));
    // The two radio buttons exclude one another, so a click on either one toggles detail_.
    // Watching total_ as well would compute the figures twice for one change.
    connect(detail_, &QRadioButton::toggled, this,
            guarded([this](bool on) { ChoisirPresentation(on ? QLatin1Char('D') : QLatin1Char('G')); }));
    connect(arbre_, &QTreeWidget::currentItemChanged, this, guarded([this](QTreeWidgetItem* item, QTreeWidgetItem*) {
                // construction_ is true while the code itself changes the tree. Without this test,
                // clearing or rebuilding it would select nodes that are about to go or not yet
                // complete.
                if (!construction_) Selectionner(item);
            }));

    try {
        ConstruireArbre();
    } catch (const std::exception& e) {
        journaliserEchec(e);
        throw;
    }
    // Opens on the root, which fills the grid and sets the actions.
    Selectionner(arbre_->topLevelItem(0));
}

// Empties the tree while the members are still alive: Qt deletes the child widgets later, in the
// base destructor, when racine_ and the link maps are already gone.
TfrmBalances::~TfrmBalances() {
    ViderArbre();
}

// One window at a time: if one is open, the host brings it forward and it is returned with its own
// caption and mode, the arguments being ignored. Without a host, a new window is shown on its own.
TfrmBalances* TfrmBalances::ShowCreate(const QString& caption, TFormMode mode) {
    ChildWindowHost* host = CurrentChildWindowHost();
    if (TfrmBalances* existant = FindChildWindow<TfrmBalances>()) {
        if (host) host->ShowChild(existant);
        return existant;
    }
    auto* w = new TfrmBalances(nullptr);
    try {
        w->setWindowTitle(caption);
        w->SetFormMode(mode);
        host ? host->AddChild(w) : w->show();
    } catch (const std::exception& e) {
        if (dmMain())
            dmMain()->Log('E', QStringLiteral("PILVO : Impossible d'ouvrir la fenêtre de visualisation"),
                          QString::fromUtf8(e.what()));
    }
    return w;
}

void TfrmBalances::SetFormMode(TFormMode mode) {
    mode_ = mode;
    Action(QStringLiteral("ActionActualiser"))->setVisible(true);
}

QList<QAction*> TfrmBalances::ToolBarActions() const { return barreOutils_; }

QAction* TfrmBalances::creerAction(const QString& name, const QString& caption, const QString& hint) {
    return NewWindowAction(this, actions_, name, caption, hint);
}

QAction* TfrmBalances::Action(const QString& name) const {
    return FindWindowAction(actions_, name);
}

// The pointer is good until the next ViderArbre. A null item, or an item without this data, gives
// null.
const TNoeudBalance* TfrmBalances::noeud(QTreeWidgetItem* item) const {
    return item ? static_cast<const TNoeudBalance*>(item->data(0, kRoleNoeud).value<const void*>()) : nullptr;
}

// The items go before the nodes they point to, and construction_ silences the selection changes
// that clear() emits. It is false again on return, so a caller that goes on changing the tree must
// set it anew.
void TfrmBalances::ViderArbre() {
    construction_ = true;
    arbre_->clear();
    racine_.Vider();
    construction_ = false;
}

// Rebuilds the model first and the items second: their pointers into racine_ are taken once every
// class has been added. Nothing is selected here; the callers do that next.
void TfrmBalances::ConstruireArbre() {
    ViderArbre();
    construction_ = true;
    if (valeurs_ == QLatin1Char('G')) {
        // General values have the eight classes 1 to 8, inactive values the single class 88.
        for (const char* k : {"1", "2", "3", "4", "5", "6", "7", "8"}) dm_->AjouterClasse(racine_, QString::fromLatin1(k));
    } else {
        dm_->AjouterClasse(racine_, QStringLiteral("88"));
    }
    auto* racine = new QTreeWidgetItem(arbre_, QStringList{racine_.Text()});
    racine->setData(0, kRoleNoeud, QVariant::fromValue(static_cast<const void*>(&racine_)));
    for (int i = 0; i < racine_.Count(); ++i) {
        const TNoeudBalance& c = racine_.Item(i);
        auto* classe = new QTreeWidgetItem(racine, QStringList{c.Text()});
        // The item keeps the address of the node inside racine_, not a copy, so racine_ must not
        // change while the items exist.
        classe->setData(0, kRoleNoeud, QVariant::fromValue(static_cast<const void*>(&c)));
        for (int j = 0; j < c.Count(); ++j) {
            auto* compte = new QTreeWidgetItem(classe, QStringList{c.Item(j).Text()});
            compte->setData(0, kRoleNoeud, QVariant::fromValue(static_cast<const void*>(&c.Item(j))));
        }
    }
    racine->setExpanded(true);
    construction_ = false;
}

// The level picks the computation: 0 the root, 1 a class, 2 an account. The total line is added
// once the figures are in, and drawing comes last as it reads figures_.
void TfrmBalances::remplir(const TNoeudBalance& n) {
    const int niveau = n.Level();
    if (niveau == 0) dm_->RemplirGrilleGlobale(n, figures_, valeurs_, presentation_);
    else if (niveau == 1) dm_->RemplirGrilleClasse(n, figures_, valeurs_, presentation_);
    else dm_->RemplirGrilleCompte(n, figures_, valeurs_, presentation_);
    TdmBalances::AjouterLigneTotal(figures_, presentation_, niveau);
    // A class or an account can always be printed or extracted; the root only if the tree holds at
    // least one class.
    const bool editer = niveau > 0 || n.Count() > 0;
    Action(QStringLiteral("ActionEditer"))->setEnabled(editer);
    Action(QStringLiteral("ActionExtraire"))->setEnabled(editer);
    afficherGrille();
    activerLiens(&n);
}

// Serves clicks as well as calls from the code. construction_ is raised around setCurrentItem
// because the signal it emits would call this method again and compute the figures twice.
void TfrmBalances::Selectionner(QTreeWidgetItem* item) {
    const TNoeudBalance* n = noeud(item);
    construction_ = true;
    arbre_->setCurrentItem(item);
    construction_ = false;
    // Without a node, as when a refresh no longer finds the former one, the grid is emptied and
    // the links are turned off.
    if (!n) {
        TdmBalances::ViderGrille(figures_);
        afficherGrille();
        activerLiens(nullptr);
        return;
    }
    remplir(*n);
}

void TfrmBalances::afficherGrille() {
    grille_->clear();
    grille_->setRowCount(figures_.RowCount());
    grille_->setColumnCount(figures_.ColCount());
    for (int c = 0; c < figures_.ColCount(); ++c) {
        grille_->setColumnWidth(c, figures_.ColWidth(c));
        for (int r = 0; r < figures_.RowCount(); ++r) {
            // figures_ takes the column first, QTableWidget the row first. The titles are an
            // ordinary row of figures_, as both headers of the grid are hidden.
            auto* cell = new QTableWidgetItem(figures_.Cell(c, r));
            // Every column but the first right-aligned, titles included.
            if (c > 0) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grille_->setItem(r, c, cell);
        }
    }
    DonnerLargeurLibre(grille_);
}

// Registers the link for the windows of this class. One already open takes it into account at its
// next selection, when activerLiens runs again.
void TfrmBalances::SetLienMandats(LienMandats lien) { lienMandats() = std::move(lien); }
void TfrmBalances::SetLienCreances(LienCreances lien) { liensComptes()["ActionVoirCreances"] = std::move(lien); }
void TfrmBalances::SetLienOrdresPaiement(LienOrdresPaiement lien) {
    liensComptes()["ActionVoirOrdresPts"] = std::move(lien);
}
void TfrmBalances::SetLienEncaissements(LienEncaissements lien) {
    liensComptes()["ActionVoirEncaissements"] = std::move(lien);
}
// `action` must be one of the names in kLiensOrdres: the menu entries and activerLiens go through
// that table, so a link under another name is never used.
void TfrmBalances::SetLienOrdres(const QString& action, LienOrdres lien) { liensOrdres()[action] = std::move(lien); }

// The documents behind an account open in windows this program does not have yet, except the
// mandates: an account of the general values of classes 1 to 6 whose budget account carries
// mandates, for an establishment that keeps its budget accounts here.
void TfrmBalances::activerLiens(const TNoeudBalance* n) {
    // Everything is turned off first, so each skipped link or early return below leaves its action
    // disabled.
    for (const char* nom : {"ActionVoirMandats", "ActionVoirReversements", "ActionVoirRecettes", "ActionVoirReducRecettes",
                            "ActionVoirCreances", "ActionVoirEncaissements", "ActionVoirOrdresPts"})
        Action(QString::fromLatin1(nom))->setEnabled(false);
    libelleMandats_.clear();
    // The documents behind an account of the general values of the link's classes.
    lignesComptes_.clear();
    for (const auto& [nom, classes] : kLiensComptes) {
        const QString action = QString::fromLatin1(nom);
        const auto lien = liensComptes().find(action);
        // An account link is hidden only when it is registered with a `visible` function that
        // answers false. One not registered stays in the menu, disabled.
        const bool visible = lien == liensComptes().end() || !lien->second.visible || lien->second.visible();
        Action(action)->setVisible(visible);
        // The node must be an account of the general values whose first digit is among the link's
        // classes. Account 4111 begins with 4, found in "4" and "245", so the three links qualify;
        // 5112 qualifies for the two with "245". `existe` comes last and is called only when the
        // other tests have passed.
        if (visible && lien != liensComptes().end() && lien->second.existe && n && n->Level() == 2 && n->Data() &&
            valeurs_ == QLatin1Char('G') && !n->Data()->numero.isEmpty() &&
            QString::fromLatin1(classes).contains(n->Data()->numero.left(1)) && lien->second.existe(n->Data()->id)) {
            // The text handed to the link at the click, the number followed by the account's
            // label, as in "4111 - " and the label.
            lignesComptes_[action] = n->Data()->numero.trimmed() + QStringLiteral(" - ") + n->Data()->libelle;
            Action(action)->setEnabled(true);
        }
    }
    // The revenue, reduction and reversal orders behind an account of the general values, for an
    // establishment that keeps its budget accounts here.
    libellesOrdres_.clear();
    // False as well when no establishment is current; the order links and the mandates are then
    // hidden.
    const bool budget = EtablissementCourant && EtablissementCourant->COMPTA_BUD == QLatin1Char('O');
    for (const auto& [nom, classes] : kLiensOrdres) {
        QAction* a = Action(QString::fromLatin1(nom));
        a->setVisible(budget);
        const auto lien = liensOrdres().find(QString::fromLatin1(nom));
        // These conditions leave the action disabled and without a label. Account 7061 begins with
        // 7, found in "1237" but not in "123456": receipts and reductions are searched, reversals
        // are not. 4111 gives the reverse.
        if (!budget || lien == liensOrdres().end() || !lien->second.chercher || !n || n->Level() != 2 || !n->Data() ||
            valeurs_ != QLatin1Char('G') || n->Data()->numero.isEmpty() ||
            !QString::fromLatin1(classes).contains(n->Data()->numero.left(1)))
            continue;
        // The link returns the label to open with, or an empty text if the account has no such
        // order; the action follows from that, and the click handler reads the stored label.
        const QString libelle = lien->second.chercher(n->Data()->id);
        libellesOrdres_[QString::fromLatin1(nom)] = libelle;
        a->setEnabled(!libelle.isEmpty());
    }
    // The mandates are budget documents too: hidden where the budget accounts are kept elsewhere.
    Action(QStringLiteral("ActionVoirMandats"))->setVisible(budget);
    const LienMandats& lien = lienMandats();
    // The returns from here on leave the whole method, so the mandates must stay the last links
    // handled.
    if (!lien.chercher || !n || n->Level() != 2 || !n->Data() || valeurs_ != QLatin1Char('G')) return;
    if (!EtablissementCourant || EtablissementCourant->COMPTA_BUD != QLatin1Char('O')) return;
    // The test for an empty number is needed beside the other: an empty text counts as contained
    // in any text, so contains() alone would let it through.
    if (!QStringLiteral("123456").contains(n->Data()->numero.left(1)) || n->Data()->numero.isEmpty()) return;
    libelleMandats_ = lien.chercher(n->Data()->id);
    Action(QStringLiteral("ActionVoirMandats"))->setEnabled(!libelleMandats_.isEmpty());
}

// Called by the tabs and open to other callers, so the tab is brought in line if it differs, with
// its signals blocked to avoid a second run. The tree differs between the two kinds, so the
// selection goes back to the root.
void TfrmBalances::ChoisirValeurs(QChar valeurs) {
    Sablier sablier;
    valeurs_ = valeurs;
    if (onglets_->currentIndex() != (valeurs == QLatin1Char('G') ? 0 : 1)) {
        const QSignalBlocker bloque(onglets_);
        onglets_->setCurrentIndex(valeurs == QLatin1Char('G') ? 0 : 1);
    }
    ConstruireArbre();
    TdmBalances::ViderGrille(figures_);
    Selectionner(arbre_->topLevelItem(0));
}

void TfrmBalances::ChoisirPresentation(QChar presentation) {
    presentation_ = presentation;
    {
        // Unchecking the checked button of an exclusive group has no effect in Qt. For the total
        // it is therefore checking total_ that unchecks detail_, which must happen while detail_
        // is still blocked, or its signal would call this method again.
        const QSignalBlocker b(detail_);
        detail_->setChecked(presentation == QLatin1Char('D'));
        total_->setChecked(presentation != QLatin1Char('D'));
    }
    RefreshData();
}

// Reads the figures afresh and keeps the user's place in the tree. An exception goes to the main
// data module's error handling, or is thrown on if there is none.
void TfrmBalances::RefreshData() {
    Sablier sablier;
    try {
        // Ends any transaction left open, so that the figures are read afresh.
        dm_->Main().RafraichirInstantane();
        const TNoeudBalance* n = noeud(arbre_->currentItem());
        if (!n) return;
        // The node is found again after the rebuild: the root, a class by its text, an account by its id.
        const int niveau = n->Level();
        // Copied before the rebuild: ConstruireArbre empties racine_, and `n` must not be used
        // after it.
        const QString texte = n->Text();
        const QString id = n->Data() ? n->Data()->id : QString();
        ConstruireArbre();
        TdmBalances::ViderGrille(figures_);
        QTreeWidgetItem* racine = arbre_->topLevelItem(0);
        QTreeWidgetItem* trouve = niveau == 0 ? racine : nullptr;
        // Both loops stop at the first match. A class is compared by its text, so one whose text
        // has changed is not found again; an account is found by its id even if its text has
        // changed.
        for (int i = 0; !trouve && i < racine->childCount(); ++i) {
            QTreeWidgetItem* classe = racine->child(i);
            if (niveau == 1 && classe->text(0) == texte) trouve = classe;
            for (int j = 0; niveau == 2 && !trouve && j < classe->childCount(); ++j)
                if (noeud(classe->child(j))->Data()->id == id) trouve = classe->child(j);
        }
        if (trouve) arbre_->scrollToItem(trouve);
        // An account or class that has disappeared leaves `trouve` null, and Selectionner then
        // empties the grid.
        Selectionner(trouve);
    } catch (const std::exception& e) {
        if (dmMain()) dmMain()->GererErreur(e, kTexteErreur, MessageJournal(381), QStringLiteral("TfrmBalances.RefreshData"));
        else throw;
    }
}

void TfrmBalances::ActionEditerExecute() {
    // Each print starts from a fresh choice; the dialog preselects what the tree's selection shows.
    TChoixImpression choix;
    const TNoeudBalance* n = noeud(arbre_->currentItem());
    QString typeNoeud, cleNoeud;
    if (n && n->Level() == 1) {
        typeNoeud = QStringLiteral("CLA");
        // "Classe " takes positions 0 to 6, so position 7 holds the digit: "Classe 4" gives "4". A
        // change in the wording of the class nodes would break this.
        cleNoeud = n->Text().mid(7, 1);  // the digit after "Classe "
    } else if (n && n->Level() == 2) {
        typeNoeud = QStringLiteral("CPT");
        cleNoeud = n->Text();
    }
    if (TfrmImpBalancesPersos::Executer(*dm_, valeurs_, typeNoeud, cleNoeud, choix, this) != mrOk) return;
    // The value kind and the presentation come from the window, while the account, the layout and
    // the classes come from the dialog. The grid's figures are not reused: the lines are read for
    // this print.
    const auto lignes =
        dm_->SelectionImpression(choix.compteId, choix.balanceId, valeurs_, presentation_, choix.classes);
    if (lignes.empty()) {
        MessageDlgQOR(QStringLiteral("Il n'y a pas de ligne à imprimer pour cette balance."), mtWarning, mbOKOnly, 0);
        return;
    }
    auto etat = CreerEtatBalance(lignes, valeurs_, presentation_, choix, TEntetePage::Courant());
    report::ui::preview(*etat, this);
}

// Extracts by value kind, whatever node is selected in the tree. Format 1 goes to
// ExtractionExecute, any other value to the DBF extraction.
void TfrmBalances::Extraire(const QString& chemin, int format) {
    if (chemin.isEmpty()) return;
    // The hourglass while the file is built.
    Sablier sablier;
    if (format == 1) dm_->ExtractionExecute(chemin, valeurs_);
    else dm_->ExtractionDbfExecute(chemin, valeurs_);
}

}  // namespace qor::ledrin::ledger
