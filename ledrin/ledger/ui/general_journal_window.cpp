/*
 * Shows the general journals as a tree with a detail grid, on one tab per kind of values, and the
 * list of journals on a third tab. ChoisirOnglet sets the kind of values and the commands, then
 * ChargerArbre rebuilds the tree, and Selectionner fills the grid, the total and the final state
 * of the print commands from the chosen node. The journal views share one grid and one model, so
 * each selection has to set again what the previous one changed. Printing and refreshing go back
 * through ChargerArbre with the id of the node to select.
 */
#include "ledrin/ledger/ui/general_journal_window.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/tools.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/grid_rows.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/icons.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/ledger/journal_list.h"
#include "ledrin/ledger/ui/journal_list_window.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::ledger {

namespace {

// Each tree node carries its id, and nodes under the root also carry their total as a raw integer,
// so that the amount comes back without rounding.
constexpr int kRoleId = Qt::UserRole;
constexpr int kRoleTotal = Qt::UserRole + 1;
// The root's own id. It must differ from -1, which is the journal waiting to be printed; ids from
// 0 up are printed journals.
constexpr std::int64_t kRacine = -2;

// A menu item of its own caption that runs `source` and is enabled as `source` is.
QAction* elementSuivant(QMenu* menu, QAction* source, const QString& caption) {
    QAction* item = menu->addAction(caption);
    // Enabled state flows from the source to the item, and a click flows from the item to the
    // source, so the menus need no handlers of their own. The direct call to suivre is needed
    // because changed reports only later changes.
    const auto suivre = [item, source] { item->setEnabled(source->isEnabled()); };
    QObject::connect(source, &QAction::changed, item, suivre);
    QObject::connect(item, &QAction::triggered, source, &QAction::trigger);
    suivre();
    return item;
}

}  // namespace

TfrmVisuJournal::TfrmVisuJournal(QWidget* parent, std::unique_ptr<TdmJournal> dm, TFormMode mode)
    : MergingChildWindow(parent), dm_(std::move(dm)), mode_(mode) {
    // A caller may hand in its own module; with a null one, as from ShowCreate, the window makes
    // one for the current session. This comes first because the list below is built from the
    // module's Main and Etablissement.
    if (!dm_) dm_ = std::make_unique<TdmJournal>(*dmMain(), ContexteSession());
    onglets_ = new QTabBar(this);
    onglets_->addTab(QStringLiteral("Valeurs générales"));
    onglets_->addTab(QStringLiteral("Valeurs inactives"));
    onglets_->addTab(QStringLiteral("Liste des journaux généraux"));

    arbre_ = new QTreeWidget(this);
    arbre_->setHeaderHidden(true);
    titre_ = new QLabel(this);
    grille_ = new QTableView(this);
    grille_->verticalHeader()->hide();
    grille_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille_->setSelectionBehavior(QAbstractItemView::SelectRows);
    SetNormalRowHeight(grille_);
    modele_ = new DatasetTableModel(this);
    grille_->setModel(modele_);
    total_ = new QLabel(this);
    total_->setAlignment(Qt::AlignRight);
    auto* detail = new QWidget(this);
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->addWidget(titre_);
    detailLayout->addWidget(grille_, 1);
    auto* ligneTotal = new QHBoxLayout;
    ligneTotal->addStretch(1);
    ligneTotal->addWidget(new QLabel(QStringLiteral("Total :"), detail));
    ligneTotal->addWidget(total_);
    detailLayout->addLayout(ligneTotal);
    auto* separation = new QSplitter(this);
    separation->addWidget(arbre_);
    separation->addWidget(detail);
    separation->setStretchFactor(1, 3);

    liste_ = new TfrmVisuListeJournaux(
        this, std::make_unique<TdmListeJournaux>(dm_->Main(), dm_->Etablissement()), mode_);
    pages_ = new QStackedWidget(this);
    pages_->addWidget(separation);
    pages_->addWidget(liste_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(onglets_);
    layout->addWidget(pages_, 1);

    ActionEditerJournal = new QAction(QStringLiteral("&Editer"), this);
    AppliquerConseil(ActionEditerJournal, QStringLiteral("Editer|Editer le journal général en attente"));
    ActionReEditer = new QAction(QStringLiteral("ReEditer"), this);
    AppliquerConseil(ActionReEditer, QStringLiteral("Rééditer|Rééditer le journal"));
    ActionActualiser = new QAction(QStringLiteral("&Actualiser..."), this);
    connect(ActionEditerJournal, &QAction::triggered, this,
            guarded([this] { ActionEditerJournalExecute(); }));
    connect(ActionReEditer, &QAction::triggered, this, guarded([this] { ActionReEditerExecute(); }));
    connect(ActionActualiser, &QAction::triggered, this, guarded([this] { ActionActualiserExecute(); }));
    // The six buttons this window lends to the main tool bar never look alike: the desktop's standard
    // images for printing and refreshing, a tile of their own for the others.
    ActionEditerJournal->setIcon(IconeAction(QStringLiteral("ActionEditerJournal"), QString(), QString(), QStringLiteral("ED")));
    ActionReEditer->setIcon(IconeAction(QStringLiteral("ActionReEditer"), QString(), QString(), QStringLiteral("RE")));
    ActionActualiser->setIcon(IconeAction(QStringLiteral("ActionActualiser"), QString(), QStringLiteral("view-refresh")));
    liste_->ActionImprimer->setIcon(IconeAction(QStringLiteral("ActionImprimer"), QString(), QStringLiteral("document-print")));
    liste_->ActionExtraire->setIcon(IconeAction(QStringLiteral("ActionExtraire"), QString(), QString(), QStringLiteral("EX")));
    liste_->ActionActualiser->setIcon(IconeAction(QStringLiteral("ActionActualiserListe"), QString(), QString(), QStringLiteral("AL")));
    auto* popup = new QMenu(this);
    elementSuivant(popup, ActionEditerJournal, QStringLiteral("&Editer..."));
    elementSuivant(popup, ActionReEditer, QStringLiteral("&Rééditer..."));
    elementSuivant(popup, ActionActualiser, QStringLiteral("&Actualiser..."));
    arbre_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request's position is relative to the viewport of the tree, not to its frame, so the
    // viewport does the conversion to screen coordinates.
    connect(arbre_, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup->popup(arbre_->viewport()->mapToGlobal(at)); });

    // The window's own menu: it stands in the main window's menu bar while the window is the active
    // child, never inside the window. The journal's commands on the two journal tabs, the list's on
    // the third.
    auto* barre = new QMenuBar(this);
    barre->hide();
    MenuJournal = barre->addMenu(QStringLiteral("Journal général"));
    // The menu holds both sets of commands from the start. ChoisirOnglet shows one and hides the
    // other, which is why they are kept in two lists.
    itemsJournal_ = {elementSuivant(MenuJournal, ActionEditerJournal, QStringLiteral("&Editer...")),
                     elementSuivant(MenuJournal, ActionReEditer, QStringLiteral("&Rééditer...")),
                     elementSuivant(MenuJournal, ActionActualiser, QStringLiteral("&Actualiser..."))};
    itemsListe_ = {elementSuivant(MenuJournal, liste_->ActionImprimer, QStringLiteral("Imprimer")),
                   elementSuivant(MenuJournal, liste_->ActionExtraire, QStringLiteral("Extraire")),
                   elementSuivant(MenuJournal, liste_->ActionActualiser, QStringLiteral("Actualiser"))};
    // Rebuilding the tree changes its current item as well. The flag drops those signals, and
    // ChargerArbre makes a single call itself once the tree is complete.
    connect(arbre_, &QTreeWidget::currentItemChanged, this, guarded([this](QTreeWidgetItem* item) {
                if (!chargement_) Selectionner(item);
            }));
    connect(onglets_, &QTabBar::currentChanged, this, guarded([this](int i) { ChoisirOnglet(i); }));
    // The first tab is already current, so no signal will come for it and the first load is
    // started by hand. It stands last because it uses the actions, the menu, the list and the
    // pages.
    ChoisirOnglet(0);
}

TfrmVisuJournal::~TfrmVisuJournal() = default;

// Keeps to one window: an existing one is brought forward as it is, without applying the caption
// or the mode given. Only when there is none does fmNone return null. The new window has no parent
// here; the host takes it in, or it is shown on its own.
TfrmVisuJournal* TfrmVisuJournal::ShowCreate(const QString& caption, TFormMode mode) {
    ChildWindowHost* host = CurrentChildWindowHost();
    if (TfrmVisuJournal* existant = FindChildWindow<TfrmVisuJournal>()) {
        if (host) host->ShowChild(existant);
        return existant;
    }
    if (mode == fmNone) return nullptr;
    auto* w = new TfrmVisuJournal(nullptr, nullptr, mode);
    w->setWindowTitle(caption);
    host ? host->AddChild(w) : w->show();
    return w;
}

// The mode is read at the moment a journal is printed, so changing it needs no refresh.
void TfrmVisuJournal::SetFormMode(TFormMode mode) {
    mode_ = mode;
}

// All six actions stay on the tool bar whichever tab is open; ChoisirOnglet disables those of the
// other page instead of removing them.
QList<QAction*> TfrmVisuJournal::ToolBarActions() const {
    return {ActionEditerJournal,    ActionReEditer,         ActionActualiser,
            liste_->ActionImprimer, liste_->ActionExtraire, liste_->ActionActualiser};
}

void TfrmVisuJournal::ChoisirOnglet(int onglet) {
    // When called for a tab that is not current, it only moves the tab bar. The signal then calls
    // it again with the index already in place, so the work below is done once.
    if (onglets_->currentIndex() != onglet) {
        onglets_->setCurrentIndex(onglet);  // comes back here through the signal
        return;
    }
    const bool liste = onglet == 2;
    pages_->setCurrentIndex(liste ? 1 : 0);
    MenuJournal->setTitle(liste ? QStringLiteral("Liste des journaux généraux") : QStringLiteral("Journal général"));
    for (QAction* item : itemsJournal_) item->setVisible(!liste);
    for (QAction* item : itemsListe_) item->setVisible(liste);
    SetHelpContext(liste ? 411 : 410);
    // On the journal tabs this is only a starting state: the load at the end reaches Selectionner,
    // which sets the two print commands again for the selected node.
    ActionEditerJournal->setEnabled(!liste);
    ActionReEditer->setEnabled(!liste);
    ActionActualiser->setEnabled(!liste);
    liste_->ActionActualiser->setEnabled(liste);
    if (liste) {
        // The print and extract actions are not set on this path; the list's own handler is called
        // for its current row.
        liste_->dsGrilleVisuDataChange();
        return;
    }
    liste_->ActionImprimer->setEnabled(false);
    liste_->ActionExtraire->setEnabled(false);
    // The kind of values must be set before the tree is loaded, since the module's queries take
    // it. Changing tab starts again from the root, because the journal selected before belongs to
    // the other tab.
    valeurs_ = onglet == 0 ? QLatin1Char('G') : QLatin1Char('I');
    ChargerArbre(kRacine);
}

// Rebuilds the tree and selects the node with the given id. The root is the choice by default, so
// an id that no longer exists leads back to the list of journals rather than to an empty grid.
void TfrmVisuJournal::ChargerArbre(std::int64_t selection) {
    chargement_ = true;
    arbre_->clear();
    const TArbreJournaux donnees = dm_->ConstruireArbreJournaux(valeurs_);
    auto* racine = new QTreeWidgetItem(arbre_, {donnees.racine});
    racine->setData(0, kRoleId, QVariant::fromValue<qlonglong>(kRacine));
    QTreeWidgetItem* choisi = racine;
    for (const TEntreeArbreJournal& e : donnees.enfants) {
        auto* n = new QTreeWidgetItem(racine, {e.texte});
        n->setData(0, kRoleId, QVariant::fromValue<qlonglong>(e.noeud.id));
        n->setData(0, kRoleTotal, QVariant::fromValue<qlonglong>(e.noeud.total.raw()));
        if (e.noeud.id == selection) choisi = n;
    }
    racine->setExpanded(true);
    arbre_->setCurrentItem(choisi);
    chargement_ = false;
    // The flag is already down, and this one call fills the grid for the node chosen, even when it
    // is the root.
    Selectionner(choisi);
}

void TfrmVisuJournal::largeurs(std::initializer_list<int> minimales) {
    // The widths of the journal's views, widened where a title or a value would be cut.
    int c = 0;
    // The minimum widths are given by column position, so the counter also advances over hidden
    // columns. With a minimum of 40, contents needing 35 give 40 and contents needing 55 keep 55.
    for (int minimale : minimales) {
        if (!grille_->isColumnHidden(c)) {
            grille_->resizeColumnToContents(c);
            if (grille_->columnWidth(c) < minimale) grille_->setColumnWidth(c, minimale);
        }
        ++c;
    }
}

std::int64_t TfrmVisuJournal::selectionCourante() const {
    const QTreeWidgetItem* n = arbre_->currentItem();
    return n ? n->data(0, kRoleId).toLongLong() : kRacine;
}

// Chooses between three views by id: the root lists the journals, -1 shows the entries waiting to
// be printed, and any other id shows the lines of that journal. Each case sets the dataset, the
// total and both print commands, so nothing remains from the node selected before.
void TfrmVisuJournal::Selectionner(QTreeWidgetItem* item) {
    if (!item) return;
    const std::int64_t id = item->data(0, kRoleId).toLongLong();
    const bool generales = valeurs_ == QLatin1Char('G');
    Currency total;
    if (id == kRacine) {
        titre_->setText(generales ? QStringLiteral("Journaux des valeurs générales")
                                  : QStringLiteral("Journaux des valeurs inactives"));
        ActionEditerJournal->setEnabled(false);
        ActionReEditer->setEnabled(false);
        dm_->VoirListeJournaux(valeurs_);
        modele_->SetDataset(&dm_->qrJournaux());
        modele_->Reset();
        modele_->SetColumnTitle(0, QStringLiteral("Journal"));
        modele_->SetColumnTitle(1, QStringLiteral("Date"));
        modele_->SetColumnTitle(2, QStringLiteral("Total"));
        modele_->SetTitleAlignment(0, Qt::AlignHCenter);
        modele_->SetTitleAlignment(2, Qt::AlignRight);
        // The views with entry lines hide column 4 of this same grid, so the columns are shown
        // again before the widths are set.
        for (int c = 0; c < 8; ++c) grille_->setColumnHidden(c, false);
        largeurs({50, 100, 250});
        total = dm_->TotalJournaux(valeurs_);
    } else {
        if (id == -1) {
            titre_->setText(QStringLiteral("Journal en attente d'édition"));
            dm_->VoirListeEcrituresEnAttente(valeurs_);
            modele_->SetDataset(&dm_->qrEcrituresEnAttente());
            total = dm_->TotalEnAttente();
            // The waiting journal can be printed only if its query is open and holds at least one
            // entry.
            ActionEditerJournal->setEnabled(dm_->qrEcrituresEnAttente().Active() &&
                                            !dm_->qrEcrituresEnAttente().IsEmpty());
            ActionReEditer->setEnabled(false);
        } else {
            titre_->setText(QStringLiteral("Ecritures du journal ") + item->text(0));
            dm_->VoirListeEcrituresJournal(id, valeurs_);
            modele_->SetDataset(&dm_->qrEcrituresJournal());
            // The total was stored in the node when the tree was built, so it needs no further
            // query.
            total = Currency::fromRaw(item->data(0, kRoleTotal).toLongLong());
            ActionEditerJournal->setEnabled(false);
            ActionReEditer->setEnabled(true);
        }
        modele_->Reset();
        const QStringList titres{QStringLiteral("Ecriture"), QStringLiteral("Ligne"),
                                 QStringLiteral("Date"),     QStringLiteral("Compte"),
                                 QStringLiteral("Libellé"),  QStringLiteral("Référence"),
                                 QStringLiteral("Débit"),    QStringLiteral("Crédit")};
        for (int c = 0; c < titres.size(); ++c) {
            modele_->SetColumnTitle(c, titres[c]);
            modele_->SetTitleAlignment(c, {});  // the lines' titles keep the header's alignment
        }
        // The fifth column stays hidden, and its 0 in the widths below only holds the place, so
        // that 210 falls on the reference.
        grille_->setColumnHidden(4, true);
        largeurs({40, 30, 60, 60, 0, 210, 115, 115});
    }
    total_->setText(MontantToStr(total));
}

void TfrmVisuJournal::ActionEditerJournalExecute() {
    const QTreeWidgetItem* n = arbre_->currentItem();
    const Currency affiche = n ? Currency::fromRaw(n->data(0, kRoleTotal).toLongLong()) : Currency();
    // For the waiting journal the total is asked from the module again; otherwise the node's own
    // is passed, which is zero for the root as it carries none. The module receives whether the
    // window is in read-write mode, and the preview as a callback, so it does not depend on this
    // window.
    const TResultatEdition r = dm_->EditerJournal(
        valeurs_, selectionCourante() == -1 ? dm_->TotalEnAttente() : affiche, mode_ == fmReadWrite,
        TEntetePage::Lire(dm_->Main().MyConnection(), dm_->Etablissement().etablissementId),
        [this](report::Report& etat) { report::ui::preview(etat, this); });
    if (r.issue == TIssueEdition::Refuse) return;
    if (r.issue == TIssueEdition::Imprime) {
        // The journal just printed now has an id of its own, and the rebuilt tree selects it.
        ChargerArbre(r.journalId);
        liste_->RefreshData();
        // The list has been refreshed while its tab is hidden, so its commands are disabled once
        // more; they belong to the third tab only.
        liste_->ActionImprimer->setEnabled(false);
        liste_->ActionExtraire->setEnabled(false);
        liste_->ActionActualiser->setEnabled(false);
    } else {
        // Neither refused nor printed: the tree is read again and the selection stays on the
        // waiting journal if it is still there.
        ChargerArbre(-1);
    }
}

void TfrmVisuJournal::ActionReEditerExecute() {
    const std::int64_t id = selectionCourante();
    // Stops both the root (-2) and the waiting journal (-1), as only a printed journal can be
    // printed again.
    if (id < 0) return;
    dm_->ReEditerJournal(id, valeurs_, TEntetePage::Lire(dm_->Main().MyConnection(), dm_->Etablissement().etablissementId),
                         [this](report::Report& etat) { report::ui::preview(etat, this); });
}

void TfrmVisuJournal::ActionActualiserExecute() {
    // Ends any transaction left open before reading again.
    dm_->Main().RafraichirInstantane();
    // The selected id is read before ChargerArbre clears the tree, so the same node is selected
    // again if it still exists.
    ChargerArbre(selectionCourante());
}

}  // namespace qor::ledrin::ledger
