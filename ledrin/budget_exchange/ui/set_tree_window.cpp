/*
 * Builds the window shared by the set trees: actions and menus, the tree on the left, the title
 * and grid on the right. A derived class fills the tree between `commencerArbre` and
 * `terminerArbre`, then answers each selection in `selectionner`, usually by handing a query to
 * `montrerLignes`. Level, id, code and date travel as data on the tree's items, and the static
 * readers give them back. One model serves the grid for every node, so what one node sets on it
 * must be set again for the next.
 */
#include "ledrin/budget_exchange/ui/set_tree_window.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/data_module.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/list_window.h"
#include "platform/db/query.h"

namespace qor::ledrin::budget_exchange {

namespace {
// The values are stored in column 0 under these roles, apart from the displayed text, so a label
// can change without affecting the lookups.
constexpr int kRoleNiveau = Qt::UserRole;
constexpr int kRoleId = Qt::UserRole + 1;
constexpr int kRoleCode = Qt::UserRole + 2;
constexpr int kRoleDate = Qt::UserRole + 3;
}  // namespace

TfrmArbreJeux::TfrmArbreJeux(TdmMain& dm, const SessionContext& session, int niveauAcces, const TDescription& d,
                             QWidget* parent)
    : MergingChildWindow(parent), main_(dm), session_(session), niveauAcces_(niveauAcces) {
    setWindowTitle(d.titre);
    // `MontrerFenetreJeux` creates the window with `new` and keeps no pointer to it, so closing
    // the window has to free it.
    setAttribute(Qt::WA_DeleteOnClose);
    SetHelpContext(d.aide);
    actLister_ = NewWindowAction(this, actions_, QStringLiteral("ActionLister"), QStringLiteral("&Imprimer"), d.bulleLister);
    actLister_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    actTransfert_ = NewWindowAction(this, actions_, QStringLiteral("ActionTransfert"), d.libelleTransfert,
                                    QStringLiteral("Transférer"));
    actActualiser_ = NewWindowAction(this, actions_, QStringLiteral("ActionActualiser"), QStringLiteral("&Actualiser"),
                                     QStringLiteral("Actualiser|Actualiser les données"));
    actActualiser_->setShortcut(QKeySequence(Qt::Key_F5));
    // Nothing is selected yet; `selectionner` enables these two once a node with something to
    // print or send is shown.
    actLister_->setEnabled(false);
    actTransfert_->setEnabled(false);
    // Sending writes the register and the stamps: a read-only user sees the rows, never sends.
    actTransfert_->setVisible(peutTransferer());
    connect(actLister_, &QAction::triggered, this, guarded([this] { Imprimer(); }));
    connect(actTransfert_, &QAction::triggered, this, guarded([this] { Transferer(); }));
    connect(actActualiser_, &QAction::triggered, this, guarded([this] { Actualiser(); }));

    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    barre_ = new QToolBar(this);
    for (QAction* a : actions_) barre_->addAction(a);
    disposition->addWidget(barre_);
    // The window's menu holds the three actions, as its pop-up does.
    auto* barreMenus = new QMenuBar(this);
    disposition->setMenuBar(barreMenus);
    menu_ = barreMenus->addMenu(d.menu);
    menu_->setToolTip(d.bulleMenu);
    menu_->menuAction()->setStatusTip(d.bulleMenu);
    menu_->addActions(actions_);
    auto* separation = new QSplitter(this);
    // A splitter lays its children out in the order they are created, so the tree comes before the
    // right-hand panel.
    tvMaitre_ = new QTreeWidget(separation);
    tvMaitre_->setObjectName(QStringLiteral("tvMaitre"));
    tvMaitre_->setHeaderLabel(d.enteteArbre);
    tvMaitre_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvMaitre_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu menu(this);
        for (QAction* a : actions_) menu.addAction(a);
        // The position arrives in the viewport's coordinates, below the header, hence the mapping
        // from the viewport and not from the tree. `exec` returns once the menu is closed, so a
        // local menu is enough.
        menu.exec(tvMaitre_->viewport()->mapToGlobal(p));
    });
    auto* droite = new QWidget(separation);
    auto* dispositionDroite = new QVBoxLayout(droite);
    titre_ = new QLabel(droite);
    titre_->setObjectName(QStringLiteral("pnTitreDetail"));
    dispositionDroite->addWidget(titre_);
    grille_ = new QTableView(droite);
    grille_->setObjectName(QStringLiteral("DBGrilleDetail"));
    grille_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    modele_ = new DatasetTableModel(this);
    grille_->setModel(modele_);
    dispositionDroite->addWidget(grille_);
    disposition->addWidget(separation);
    connect(tvMaitre_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* courant, QTreeWidgetItem*) { RunGuarded([&] { selectionner(courant); }); });
}

TfrmArbreJeux::~TfrmArbreJeux() {
    modele_->SetDataset(nullptr);
}

QList<QAction*> TfrmArbreJeux::ToolBarActions() const {
    return actions_;
}

bool TfrmArbreJeux::event(QEvent* e) {
    if (e->type() == kRefreshListEvent) {
        RunGuarded([this] { Actualiser(); });
        return true;
    }
    return MergingChildWindow::event(e);
}

int TfrmArbreJeux::Niveau(const QTreeWidgetItem* i) {
    // No item gives -1, which is none of the levels. `Id` also gives -1 for no item, the same
    // value as the root and the waiting node, so callers have to test the level to tell them
    // apart.
    return i ? i->data(0, kRoleNiveau).toInt() : -1;
}

std::int64_t TfrmArbreJeux::Id(const QTreeWidgetItem* i) {
    return i ? i->data(0, kRoleId).toLongLong() : -1;
}

QString TfrmArbreJeux::Code(const QTreeWidgetItem* i) {
    return i ? i->data(0, kRoleCode).toString() : QString();
}

QDate TfrmArbreJeux::DateJeu(const QTreeWidgetItem* i) {
    // A kind's item holds no date of its own and takes its parent's. The root has none either, and
    // gives an invalid date.
    const QTreeWidgetItem* jeu = Niveau(i) == NiveauSousNoeud ? i->parent() : i;
    return jeu ? jeu->data(0, kRoleDate).toDate() : QDate();
}

QTreeWidgetItem* TfrmArbreJeux::commencerArbre(const QString& racine) {
    // Clearing and refilling could change the current item and run `selectionner` on a half-built
    // tree. Signals stay blocked until `terminerArbre`, which must therefore follow.
    tvMaitre_->blockSignals(true);
    tvMaitre_->clear();
    auto* tete = new QTreeWidgetItem(tvMaitre_, {racine});
    tete->setData(0, kRoleNiveau, NiveauRacine);
    tete->setData(0, kRoleId, -1);
    return tete;
}

QTreeWidgetItem* TfrmArbreJeux::ajouterJeu(QTreeWidgetItem* racine, const QString& texte, std::int64_t id, QDate date) {
    auto* t = new QTreeWidgetItem(racine, {texte});
    t->setData(0, kRoleNiveau, NiveauJeu);
    // The cast gives QVariant a type it has a constructor for, as `std::int64_t` is `long` on some
    // platforms.
    t->setData(0, kRoleId, static_cast<qlonglong>(id));
    t->setData(0, kRoleDate, date);
    return t;
}

QTreeWidgetItem* TfrmArbreJeux::ajouterSousNoeud(QTreeWidgetItem* jeu, const QString& texte, std::int64_t id,
                                                 const QString& code) {
    auto* g = new QTreeWidgetItem(jeu, {texte});
    g->setData(0, kRoleNiveau, NiveauSousNoeud);
    g->setData(0, kRoleId, static_cast<qlonglong>(id));
    g->setData(0, kRoleCode, code);
    return g;
}

void TfrmArbreJeux::terminerArbre(QTreeWidgetItem* racine, QTreeWidgetItem* choisi) {
    racine->setExpanded(true);
    tvMaitre_->blockSignals(false);
    tvMaitre_->setCurrentItem(choisi);
    // `setCurrentItem` signals nothing when the item is already current, so the rows are loaded
    // here in either case. `selectionner` can thus run twice in a row for one node and has to bear
    // it.
    selectionner(choisi);
}

void TfrmArbreJeux::montrerLignes(db::Query& q, bool racine, const QStringList& titres, bool montant,
                                  const QList<int>& largeurs) {
    // With `montant` the query must have a MONTANT field. A null amount shows as blank, not as
    // zero.
    if (montant)
        q.FieldByName(QStringLiteral("MONTANT")).SetOnGetText([](const db::Field& f) {
            return f.IsNull() ? QString() : TdmModeleModule::FormatMontant(f.AsCurrency());
        });
    modele_->SetDataset(&q);
    if (racine) {
        modele_->SetColumnTitle(0, QStringLiteral(" Numéro"));
        modele_->SetColumnTitle(1, QStringLiteral("          Date    "));
        modele_->SetColumnAlignment(1, Qt::AlignHCenter);
    } else {
        // Undoes the centring that the root's date column left on the shared model.
        modele_->SetColumnAlignment(1, Qt::AlignLeft);
        for (int i = 0; i < titres.size() && i < q.FieldCount(); ++i) modele_->SetColumnTitle(i, titres.at(i));
    }
    modele_->Reset();
    if (racine) return;
    // Widths come after the reset and only for columns the query has: {10, 0, 12} sizes columns 0
    // and 2 and leaves 1 alone. `value` gives an empty title where `titres` is shorter than
    // `largeurs`.
    for (int i = 0; i < largeurs.size() && i < q.FieldCount(); ++i)
        if (largeurs.at(i) > 0)
            grille_->setColumnWidth(i, LargeurColonne(grille_->fontMetrics(), largeurs.at(i), titres.value(i)));
}

}  // namespace qor::ledrin::budget_exchange
