/*
 * Shows account cards as a two-level tree beside a grid of movements, and prints or reprints them.
 * A change of tab, presentation or class leads to ConstruireArbre, which reloads donnees_ through
 * the data module and rebuilds the tree from it. Tree items hold only indices into donnees_, which
 * noeud() turns back into nodes, so the two must be replaced together and a node pointer does not
 * outlive a rebuild. Selecting an item fills the grid and decides which print actions are enabled.
 * Printing ends with a rebuild.
 */
#include "ledrin/ledger/ui/account_cards_window.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSplitter>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/combo_tools.h"
#include "framework/ui/expand_panel.h"
#include "framework/ui/guarded_handler.h"
#include "framework/main_data_module.h"
#include "framework/ui/session.h"
#include "ledrin/ledger/ui/grid_free_width.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::ledger {

namespace {

// Where a node's data sits: first level index, second level index (-1 for a first-level node).
constexpr int kRoleNiveau1 = Qt::UserRole;
// An index of 0 or more marks a second-level node, the only kind that stands for a single card or
// for lines awaiting one.
constexpr int kRoleNiveau2 = Qt::UserRole + 1;

// An absent amount gives an empty cell, which differs from an amount of zero.
QString cellule(const std::optional<Currency>& m) {
    return m ? MontantToStr(*m) : QString();
}

}  // namespace

// Builds the widgets, connects them, applies the mode, and loads data last, because loading writes
// to nearly all of these widgets.
TfrmVisuFicheCompte::TfrmVisuFicheCompte(QWidget* parent, std::unique_ptr<TdmVisuFicheCompte> dm,
                                         TFormMode mode)
    : MergingChildWindow(parent), dm_(std::move(dm)), mode_(mode) {
    // A caller may hand over its own data module; without one, the window makes it from the main
    // module. A failure is logged and thrown on, so no half-built window is left.
    try {
        if (!dm_) dm_ = std::make_unique<TdmVisuFicheCompte>(*dmMain(), ContexteSession());
    } catch (const std::exception& e) {
        journaliserEchecCreation(e);
        throw;
    }
    onglets_ = new QTabBar(this);
    onglets_->addTab(QStringLiteral("Valeurs Générales"));
    onglets_->addTab(QStringLiteral("Valeurs Inactives"));
    auto* presentation = new QGroupBox(QStringLiteral("Présenter par"), this);
    parCompte_ = new QRadioButton(QStringLiteral("Compte"), presentation);
    parDateBouton_ = new QRadioButton(QStringLiteral("Date"), presentation);
    parCompte_->setChecked(true);
    auto* lp = new QHBoxLayout(presentation);
    lp->addWidget(parCompte_);
    lp->addWidget(parDateBouton_);
    auto* selection = new QGroupBox(QStringLiteral("Sélectionner "), this);
    classes_ = new QComboBox(selection);
    classes_->addItem(QStringLiteral("Toutes les classes"));
    // The position in the list is the class number: 0 for all, 3 for "Classe 3". ConstruireArbre
    // passes the index straight to the data module, so nothing may be inserted between them.
    for (int c = 1; c <= 8; ++c) classes_->addItem(QStringLiteral("Classe %1").arg(c));
    // Typed text completes to the first class that begins with it; only a class picked from the list
    // rebuilds the tree.
    BrancherRechercheCombo(classes_);
    (new QHBoxLayout(selection))->addWidget(classes_);

    arbre_ = new QTreeWidget(this);
    arbre_->setHeaderLabel(QStringLiteral("Fiches de compte"));
    titre_ = new QLabel(this);
    derniere_ = new QLabel;
    grille_ = new QTableWidget(0, 8, this);
    grille_->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Numéro"),
                                        QStringLiteral("Référence"), QStringLiteral("Contrepartie"),
                                        QStringLiteral("Débit"), QStringLiteral("Crédit"),
                                        QStringLiteral("Solde débiteur"), QStringLiteral("Solde Créditeur")});
    grille_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille_->setColumnWidth(1, 70);
    grille_->setColumnWidth(2, 220);
    SuivreLargeurLibre(grille_);

    auto* gauche = new QWidget(this);
    auto* lg = new QVBoxLayout(gauche);
    lg->addWidget(presentation);
    lg->addWidget(selection);
    lg->addWidget(arbre_, 1);
    auto* droite = new QWidget(this);
    auto* ld = new QVBoxLayout(droite);
    ld->addWidget(titre_);
    panneauDerniere_ = new TExpandPanel(droite);
    panneauDerniere_->SetCanClose(false);
    auto* replie = new QVBoxLayout(panneauDerniere_);
    // The top margin equals the folded height, so the label starts below the strip that stays
    // visible when the panel is folded.
    replie->setContentsMargins(2, TCustomExpandPanel::kFoldedHeight, 2, 2);
    replie->addWidget(derniere_);
    // Unfolded, the panel is as high as what it holds.
    panneauDerniere_->resize(panneauDerniere_->width(), replie->sizeHint().height());
    ld->addWidget(panneauDerniere_);
    ld->addWidget(grille_, 1);
    auto* separation = new QSplitter(this);
    separation->addWidget(gauche);
    separation->addWidget(droite);
    separation->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(onglets_);
    layout->addWidget(separation, 1);

    ActionEditer = new QAction(QStringLiteral("&Editer"), this);
    ActionReEditer = new QAction(QStringLiteral("&Rééditer"), this);
    ActionActualiser = new QAction(QStringLiteral("&Actualiser"), this);
    ActionActualiser->setShortcut(QKeySequence(Qt::Key_F5));
    connect(ActionEditer, &QAction::triggered, this, guarded([this] { ActionEditerExecute(); }));
    // Both actions run the same method, which works from the selected node; they differ in when
    // Selectionner enables them.
    connect(ActionReEditer, &QAction::triggered, this, guarded([this] { ActionEditerExecute(); }));
    // The ids are passed by value, as the node they come from is gone once the tree is rebuilt.
    // With "Globale" selected there is no node and -1 is passed.
    connect(ActionActualiser, &QAction::triggered, this, guarded([this] {
                const TNoeudFiches* n = noeud(arbre_->currentItem());
                ActualiserArbre(n ? n->noeud.compteId : -1, n ? n->noeud.ficheId : -1);
            }));
    arbre_->setContextMenuPolicy(Qt::ActionsContextMenu);
    arbre_->addActions({ActionEditer, ActionReEditer, ActionActualiser});
    // The window's own menu stands in the main window's menu bar, never inside the window.
    auto* barre = new QMenuBar(this);
    barre->hide();
    MenuFiches = barre->addMenu(QStringLiteral("Fiches de compte"));
    MenuFiches->addActions({ActionEditer, ActionReEditer, ActionActualiser});
    classes_->installEventFilter(this);
    // While the user types, the keys go to the line edit and not to the combo, so both are
    // watched. The line edit exists only in an editable combo, which is why BrancherRechercheCombo
    // has to come earlier.
    classes_->lineEdit()->installEventFilter(this);
    // Clearing and filling the tree also changes the current item. Those signals are ignored
    // during loading, when items and donnees_ may not match yet.
    connect(arbre_, &QTreeWidget::currentItemChanged, this, guarded([this](QTreeWidgetItem* item) {
                if (!chargement_) Selectionner(item);
            }));
    connect(onglets_, &QTabBar::currentChanged, this, guarded([this](int i) { ChoisirOnglet(i); }));
    // One button of the pair is enough: the two exclude each other, so each switch toggles this
    // one once, with the new state.
    connect(parDateBouton_, &QRadioButton::toggled, this,
            guarded([this](bool on) { ChoisirPresentation(on); }));
    connect(classes_, &QComboBox::activated, this, guarded([this] { ConstruireArbre(); }));
    SetFormMode(mode_);
    try {
        // The tab bar already stands on its first tab, so no signal will come; this call makes the
        // first load.
        ChoisirOnglet(0);
    } catch (const std::exception& e) {
        journaliserEchecCreation(e);
        throw;
    }
}

// Without a main module there is nowhere to log, and the call does nothing.
void TfrmVisuFicheCompte::journaliserEchecCreation(const std::exception& e) {
    if (dmMain())
        dmMain()->Log('E', QStringLiteral("LEDR : Erreur à la création du DataModule associé a Fiches de Comptes"),
                      QString::fromUtf8(e.what()));
}

TfrmVisuFicheCompte::~TfrmVisuFicheCompte() = default;

// Return or Enter in the class box moves the focus to the grid. Returning true ends the key there,
// so the combo does not act on it as well.
bool TfrmVisuFicheCompte::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == classes_ || watched == classes_->lineEdit()) && event->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent*>(event)->key();
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
            grille_->setFocus();
            return true;
        }
    }
    return MergingChildWindow::eventFilter(watched, event);
}

// Keeps a single window of this kind. One already open is brought forward with its own caption and
// mode, even when fmNone is asked; fmNone only prevents a new one from being created.
TfrmVisuFicheCompte* TfrmVisuFicheCompte::ShowCreate(const QString& caption, TFormMode mode) {
    ChildWindowHost* host = CurrentChildWindowHost();
    if (TfrmVisuFicheCompte* existant = FindChildWindow<TfrmVisuFicheCompte>()) {
        if (host) host->ShowChild(existant);
        return existant;
    }
    if (mode == fmNone) return nullptr;
    try {
        auto* w = new TfrmVisuFicheCompte(nullptr, nullptr, mode);
        w->setWindowTitle(caption);
        // With a host the window joins its child windows; without one it opens on its own.
        host ? host->AddChild(w) : w->show();
        return w;
    } catch (const std::exception& e) {
        if (dmMain())
            dmMain()->Log('E', QStringLiteral("PILVO : Impossible d'ouvrir la fenêtre de visualisation"),
                          QString::fromUtf8(e.what()));
        throw;
    }
}

void TfrmVisuFicheCompte::SetFormMode(TFormMode mode) {
    mode_ = mode;
    // Selectionner tests this visibility before enabling the action, so outside fmReadWrite it
    // stays hidden and disabled.
    ActionEditer->setVisible(mode == fmReadWrite);
    ActionReEditer->setVisible(true);
}

QList<QAction*> TfrmVisuFicheCompte::ToolBarActions() const {
    return {ActionEditer, ActionReEditer, ActionActualiser};
}


void TfrmVisuFicheCompte::ChoisirOnglet(int onglet) {
    // A call for another tab only moves the tab bar, whose signal calls this method again with the
    // index now current. Without the return, the tree would be built once more.
    if (onglets_->currentIndex() != onglet) {
        onglets_->setCurrentIndex(onglet);
        return;
    }
    // Set before the buttons change: unchecking "Date" below already rebuilds the tree through
    // ChoisirPresentation, which must read the new kind of values.
    valeurs_ = onglet == 0 ? QLatin1Char('G') : QLatin1Char('I');
    // Inactive values have no choice of class; ConstruireArbre then passes 0 whatever the hidden
    // box holds.
    classes_->parentWidget()->setVisible(onglet == 0);
    // The class chosen stays; a typed text that named none goes back to every class.
    if (classes_->currentIndex() < 0) {
        const QSignalBlocker bloque(classes_);
        classes_->setCurrentIndex(0);
    }
    parCompte_->setChecked(true);  // back to the presentation by account
    parDate_ = false;
    ConstruireArbre();
}

void TfrmVisuFicheCompte::ChoisirPresentation(bool parDate) {
    parDate_ = parDate;
    ConstruireArbre();
}

// Reloads donnees_ for the current tab, presentation and class, rebuilds the tree and ends on the
// root. Pointers obtained from noeud() before this call are invalid after it.
void TfrmVisuFicheCompte::ConstruireArbre() {
    chargement_ = true;
    arbre_->clear();
    grille_->setRowCount(0);
    titre_->clear();
    derniere_->clear();
    const int classe = valeurs_ == QLatin1Char('G') ? classes_->currentIndex() : 0;
    donnees_ = parDate_ ? dm_->ConstruireArbreParDate(valeurs_, classe)
                        : dm_->ConstruireArbreParCompte(valeurs_, classe);
    auto* racine = new QTreeWidgetItem(arbre_, {QStringLiteral("Globale")});
    // The root matches no entry of donnees_; its -1 makes noeud() return null.
    racine->setData(0, kRoleNiveau1, -1);
    for (int i = 0; i < static_cast<int>(donnees_.size()); ++i) {
        auto* n1 = new QTreeWidgetItem(racine, {donnees_[i].texte});
        n1->setData(0, kRoleNiveau1, i);
        n1->setData(0, kRoleNiveau2, -1);
        for (int j = 0; j < static_cast<int>(donnees_[i].enfants.size()); ++j) {
            auto* n2 = new QTreeWidgetItem(n1, {donnees_[i].enfants[j].texte});
            n2->setData(0, kRoleNiveau1, i);
            n2->setData(0, kRoleNiveau2, j);
        }
    }
    racine->setExpanded(true);
    // The root is made current while signals are still ignored, then selected by hand once loading
    // is over, so Selectionner runs once on complete data.
    arbre_->setCurrentItem(racine);
    chargement_ = false;
    Selectionner(racine);
}

// Indices 2 and -1 give donnees_[2]; 2 and 0 give its first child. The result is null for no item
// or for the root, and stays valid until the next ConstruireArbre.
const TNoeudFiches* TfrmVisuFicheCompte::noeud(QTreeWidgetItem* item) const {
    if (!item) return nullptr;
    const int i = item->data(0, kRoleNiveau1).toInt();
    if (i < 0 || i >= static_cast<int>(donnees_.size())) return nullptr;
    const int j = item->data(0, kRoleNiveau2).toInt();
    if (j < 0) return &donnees_[static_cast<size_t>(i)];
    return &donnees_[static_cast<size_t>(i)].enfants.at(static_cast<size_t>(j));
}

// Debit and credit may be empty on a line, while both balances are always written out.
void TfrmVisuFicheCompte::afficher(const TGrilleFiche& g) {
    const auto& lignes = g.fiche.lignes;
    grille_->setRowCount(static_cast<int>(lignes.size()));
    for (int r = 0; r < static_cast<int>(lignes.size()); ++r) {
        const TLigneFiche& l = lignes[static_cast<size_t>(r)];
        const QStringList textes{l.date.isValid() ? TexteDateExercice(l.date) : QString(),
                                 l.numero,
                                 l.reference,
                                 l.contrepartie,
                                 cellule(l.debit),
                                 cellule(l.credit),
                                 MontantToStr(l.soldeD),
                                 MontantToStr(l.soldeC)};
        for (int c = 0; c < 8; ++c) {
            auto* item = new QTableWidgetItem(textes[c]);
            // Columns 4 to 7 hold the amounts and are aligned right.
            if (c >= 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grille_->setItem(r, c, item);
        }
    }
}

// Everything is emptied and both print actions are disabled first, so each early return leaves a
// consistent window.
void TfrmVisuFicheCompte::Selectionner(QTreeWidgetItem* item) {
    grille_->setRowCount(0);
    derniere_->clear();
    titre_->clear();
    ActionEditer->setEnabled(false);
    ActionReEditer->setEnabled(false);
    const TNoeudFiches* n = noeud(item);
    if (!n) return;
    const bool secondNiveau = item->data(0, kRoleNiveau2).toInt() >= 0;
    if (!secondNiveau) {
        if (!parDate_) {
            // An account shows what waits for its next card (its first node) under its last card's
            // totals, rather than an empty grid; editing stays the card nodes' own.
            titre_->setText(QStringLiteral("  Compte ") + n->noeud.numero);
            // A negative ficheId marks lines still waiting for a card. The result is ignored here
            // because printing is offered on the second level only.
            if (!n->enfants.empty() && n->enfants.front().noeud.ficheId < 0) afficherCarte(n->enfants.front().noeud);
        } else if (!n->enfants.empty()) {
            // The waiting group is recognised by its text. The same wording has to come from the
            // data module and is tested again in ActionEditerExecute, so it must change in all of
            // them together.
            const bool attente = n->texte == QStringLiteral("En attente d'édition");
            ActionEditer->setEnabled(attente && ActionEditer->isVisible());
            ActionReEditer->setEnabled(!attente);
        }
        return;
    }
    titre_->setText(QStringLiteral("  Compte ") + n->noeud.numero);
    const bool mouvements = afficherCarte(n->noeud);
    // An existing card can only be reprinted. Waiting lines can be printed if the window is in
    // read-write mode and there are movements to put on a card.
    if (n->noeud.ficheId >= 0)
        ActionReEditer->setEnabled(true);
    else
        ActionEditer->setEnabled(ActionEditer->isVisible() && mouvements);
}

// Shows the last card's totals and the lines of the given node. The result is true only for
// waiting lines that hold movements; an existing card gives false, since there is nothing new to
// print.
bool TfrmVisuFicheCompte::afficherCarte(const account_cards::TnoeudCompte& carte) {
    // An account without any card yet keeps the label empty, as Selectionner cleared it. Note that
    // Solde takes the credit before the debit, the reverse of the order shown in the text.
    if (const auto d = dm_->DerniereFiche(carte.compteId)) {
        derniere_->setText(
            QStringLiteral("Dernière fiche : %1   Total débit %2   Total crédit %3   Solde débiteur %4   "
                           "Solde créditeur %5")
                .arg(d->numero)
                .arg(MontantToStr(d->totalDebit), MontantToStr(d->totalCredit),
                     MontantToStr(TdmVisuFicheCompte::Solde(QLatin1Char('D'), d->totalCredit, d->totalDebit)),
                     MontantToStr(
                         TdmVisuFicheCompte::Solde(QLatin1Char('C'), d->totalCredit, d->totalDebit))));
    }
    if (carte.ficheId >= 0) {
        afficher(dm_->AfficherLignesFiche(carte));
        return false;
    }
    const TGrilleFiche g = dm_->AfficherLignesEnAttente(carte);
    afficher(g);
    return g.AMouvements();
}

void TfrmVisuFicheCompte::ActionEditerExecute() {
    QTreeWidgetItem* item = arbre_->currentItem();
    const TNoeudFiches* n = noeud(item);
    if (!n) return;
    const TEntetePage entete = TEntetePage::Lire(
        dmMain() ? dmMain()->MyConnection() : *TdmModeleModule::MainConnection(), ContexteSession().etablissementId);
    auto apercu = [this](report::Report& etat) { report::ui::preview(etat, this); };
    // A first-level node prints its whole group, but only in the presentation by date; an account
    // node has nothing to print itself.
    if (item->data(0, kRoleNiveau2).toInt() < 0) {
        if (!parDate_) return;
        // Copied because n points into donnees_, which any rebuild replaces.
        const TNoeudFiches copie = *n;
        dm_->EditerTout(copie, copie.texte == QStringLiteral("En attente d'édition"), valeurs_, entete,
                        apercu);
        ConstruireArbre();
        return;
    }
    // Copied for the same reason, and its ids are needed once more after printing to find the node
    // again.
    const account_cards::TnoeudCompte cible = n->noeud;
    dm_->EditerFiche(cible, valeurs_, mode_ == fmReadWrite, entete, apercu);
    ActualiserArbre(cible.compteId, cible.ficheId);
}

// Rebuilds the tree and returns to the node with these two ids. If it is no longer there, for
// instance because waiting lines have become a card, the selection stays on "Globale".
void TfrmVisuFicheCompte::ActualiserArbre(std::int64_t compteId, std::int64_t ficheId) {
    if (dmMain()) {
        dmMain()->RafraichirInstantane();
    }
    ConstruireArbre();
    if (compteId < 0) return;
    // ConstruireArbre creates exactly one top-level item, so this one is always present.
    QTreeWidgetItem* racine = arbre_->topLevelItem(0);
    for (int i = 0; i < racine->childCount(); ++i) {
        for (int j = 0; j < racine->child(i)->childCount(); ++j) {
            QTreeWidgetItem* n2 = racine->child(i)->child(j);
            const TNoeudFiches* n = noeud(n2);
            // Both ids must match: one account can have several cards, and its waiting lines carry
            // a negative ficheId.
            if (n && n->noeud.compteId == compteId && n->noeud.ficheId == ficheId) {
                arbre_->scrollToItem(n2);
                // Loading is over by now, so this change of item runs Selectionner and fills the
                // grid again.
                arbre_->setCurrentItem(n2);
                return;
            }
        }
    }
}

}  // namespace qor::ledrin::ledger
