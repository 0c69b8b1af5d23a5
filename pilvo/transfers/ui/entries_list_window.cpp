/*
 * Shows the transfers of automatic entries as a tree, with the selected node's detail in a grid
 * beside it. The tree has a root, one node per set and one node per family of entries, and each
 * item stores its level, set id and family code. Selecting an item runs selectionner, which picks
 * the query, passes it to montrerDetail and enables the actions that suit the node. Refreshing or
 * sending rebuilds the tree and tries to return to the same node. The window owns the query on
 * display, and the grid's model only points to it.
 */
#include "pilvo/transfers/ui/entries_list_window.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/list_window.h"
#include "framework/ui/session.h"
#include "pilvo/transfers/entries_transfer_report.h"
#include "pilvo/transfers/ui/entries_transfer_window.h"
#include "pilvo/transfers/ui/tree_detail.h"
#include "platform/report/report_output.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::transfers {

namespace {

// The roles are stored on column 0 of the tree items. kRoleCode is set on family items only, so
// the level has to be checked before it is read.
constexpr int kRoleNiveau = Qt::UserRole;
constexpr int kRoleId = Qt::UserRole + 1;
constexpr int kRoleCode = Qt::UserRole + 2;

// Shows the wait cursor for the duration of a scope, even when an exception leaves it. Qt stacks
// override cursors, so the nested use by ConstruireArbreTransferts and selectionner unwinds
// correctly. Copying is forbidden because a copy would restore the cursor twice.
class Sablier {
  public:
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QApplication::restoreOverrideCursor(); }
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;
};

int Niveau(const QTreeWidgetItem* i) {
    return i ? i->data(0, kRoleNiveau).toInt() : -1;
}
// A missing item gives -1, and so do the root and the set of entries still waiting. The id alone
// therefore cannot tell them apart, and callers look at Niveau as well.
std::int64_t Id(const QTreeWidgetItem* i) {
    return i ? i->data(0, kRoleId).toLongLong() : -1;
}

}  // namespace

TfrmVisuTransfertEcritures::TfrmVisuTransfertEcritures(TdmMain& dm, const SessionContext& session,
                                                       int niveauAcces, QWidget* parent)
    : MergingChildWindow(parent), main_(dm), session_(session), niveauAcces_(niveauAcces) {
    try {
        dm_ = std::make_unique<TdmTransfertEcritures>(dm, session);
    } catch (const std::exception&) {
        // Logged here, where the cause is known, then rethrown: the window is useless without its
        // module, and ShowCreate turns the exception into a null pointer.
        dm.Log('E', QStringLiteral("Erreur à la création du DataModule associé au Transfert des écritures"),
               QStringLiteral("TfrmVisuTransfertEcritures.FormCreate"));
        throw;
    }
    setWindowTitle(QStringLiteral("Transfert des écritures automatiques"));
    // The window is created with new by ShowCreate and destroys itself on closing, so a pointer
    // kept by a caller is no longer valid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    SetHelpContext(4);

    actActualiser_ = NewWindowAction(
        this, actions_, QStringLiteral("ActionActualiser"), QStringLiteral("&Actualiser"),
        QStringLiteral("Actualiser|Relire toutes les informations concernant les transferts"));
    actActualiser_->setShortcut(QKeySequence(Qt::Key_F5));
    actTransferer_ =
        NewWindowAction(this, actions_, QStringLiteral("ActionTransferer"), QStringLiteral("&Transférer..."),
                        QStringLiteral("Transférer|Effectuer le transfert sélectionné"));
    actImprimer_ =
        NewWindowAction(this, actions_, QStringLiteral("ActionImprimer"), QStringLiteral("&Imprimer..."),
                        QStringLiteral("Imprimer|Imprimer la liste des écritures du transfert"));
    actImprimer_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // Sending is offered only at access level 3; at other levels the window can still be consulted
    // and printed from.
    actTransferer_->setVisible(niveauAcces_ == 3);
    connect(actActualiser_, &QAction::triggered, this, guarded([this] { Actualiser(); }));
    connect(actTransferer_, &QAction::triggered, this, guarded([this] { Transferer(); }));
    connect(actImprimer_, &QAction::triggered, this, guarded([this] { Imprimer(); }));

    AjouterMenuFenetre(*this, QStringLiteral("&Transfert Ecritures"), actions_);

    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    barre_ = new QToolBar(this);
    // The toolbar and the context menu are both filled from actions_, so they offer the same
    // commands in the same order.
    for (QAction* a : actions_) barre_->addAction(a);
    disposition->addWidget(barre_);
    auto* separation = new QSplitter(this);
    tvMaitre_ = new QTreeWidget(separation);
    tvMaitre_->setObjectName(QStringLiteral("tvMaitre"));
    tvMaitre_->setHeaderLabel(QStringLiteral("Transferts"));
    tvMaitre_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvMaitre_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu menu(this);
        for (QAction* a : actions_) menu.addAction(a);
        // The position received is relative to the tree's viewport and not to the whole widget,
        // hence the conversion through viewport().
        menu.exec(tvMaitre_->viewport()->mapToGlobal(p));
    });
    auto* droite = new QWidget(separation);
    auto* dispositionDroite = new QVBoxLayout(droite);
    titre_ = new QLabel(droite);
    dispositionDroite->addWidget(titre_);
    pages_ = new QTabWidget(droite);
    grille_ = new QTableView(pages_);
    grille_->setObjectName(QStringLiteral("dbgDetail"));
    grille_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    modele_ = new DatasetTableModel(this);
    grille_->setModel(modele_);
    pages_->addTab(grille_, QStringLiteral("Ecritures"));
    pages_->addTab(new QWidget(pages_), QStringLiteral("Réaffectations"));
    pages_->setTabVisible(1, false);
    dispositionDroite->addWidget(pages_);
    disposition->addWidget(separation);
    // RunGuarded wraps the call because an exception must not escape from a slot into Qt's event
    // loop.
    connect(
        tvMaitre_, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem* courant, QTreeWidgetItem*) { RunGuarded([&] { selectionner(courant); }); });
    ConstruireArbreTransferts();
}

TfrmVisuTransfertEcritures::~TfrmVisuTransfertEcritures() {
    // The model is a child of the window and is destroyed after the detail_ member. Detaching it
    // here keeps it from pointing at a query that no longer exists.
    modele_->SetDataset(nullptr);
}

TfrmVisuTransfertEcritures* TfrmVisuTransfertEcritures::ShowCreate(int niveauAcces) {
    try {
        ChildWindowHost* host = CurrentChildWindowHost();
        // A single window is kept: an open one is brought forward and returned. This comes before
        // the access test, so niveauAcces matters only when a window has to be created.
        if (auto* existant = FindChildWindow<TfrmVisuTransfertEcritures>()) {
            if (host)
                host->ShowChild(existant);
            else
                existant->showNormal();
            return existant;
        }
        if (niveauAcces <= 0) return nullptr;
        auto* w = new TfrmVisuTransfertEcritures(*dmMain(), ContexteSession(), niveauAcces);
        // With a host the window becomes one of its children; otherwise it is shown as a window of
        // its own.
        host ? host->AddChild(w) : w->show();
        return w;
    } catch (const std::exception&) {
        if (dmMain())
            dmMain()->Log(
                'E',
                QStringLiteral(
                    "PILVO : Impossible d'ouvrir la fenêtre de transfert des écritures automatiques"),
                QStringLiteral("TfrmTransfertEcritures.ShowCreate"));
        return nullptr;
    }
}

QList<QAction*> TfrmVisuTransfertEcritures::ToolBarActions() const {
    return actions_;
}

// Rebuilds the whole tree and selects the node described by the arguments. With transfert 12 and
// an empty famille it is the node of set 12; with a family code it is that family under set 12;
// racine takes precedence over both.
void TfrmVisuTransfertEcritures::ConstruireArbreTransferts(std::int64_t transfert, const QString& famille,
                                                           bool racine) {
    Sablier sablier;
    // Read before the tree is cleared, so a failing query leaves the previous tree in place.
    const std::vector<TNoeudTransfert> noeuds = dm_->ConstruireArbreTransferts();
    // Without this, clearing the tree would report current item changes and start detail queries
    // for items that are being removed.
    tvMaitre_->blockSignals(true);
    tvMaitre_->clear();
    auto* tete = new QTreeWidgetItem(tvMaitre_, {QStringLiteral("Transferts")});
    tete->setData(0, kRoleNiveau, Racine);
    tete->setData(0, kRoleId, -1);
    QTreeWidgetItem* choisi = nullptr;
    for (const TNoeudTransfert& n : noeuds) {
        auto* t = new QTreeWidgetItem(tete, {n.texte});
        t->setData(0, kRoleNiveau, Transfert);
        t->setData(0, kRoleId, static_cast<qlonglong>(n.id));
        if (n.id == transfert && famille.isEmpty()) choisi = t;
        for (const TNoeudOrigine& f : n.familles) {
            auto* fi = new QTreeWidgetItem(t, {f.texte});
            fi->setData(0, kRoleNiveau, Famille);
            // A family repeats the id of its set, so its entries can be queried without going back
            // to the parent.
            fi->setData(0, kRoleId, static_cast<qlonglong>(n.id));
            fi->setData(0, kRoleCode, f.code);
            if (n.id == transfert && f.code == famille) choisi = fi;
        }
    }
    tete->setExpanded(true);
    // If the requested node is gone, the first set is chosen instead. With no set at all, child(0)
    // is null and selectionner returns at once.
    if (racine || !choisi) choisi = racine ? tete : tete->child(0);
    tvMaitre_->blockSignals(false);
    tvMaitre_->setCurrentItem(choisi);
    // The direct call loads the detail even when setCurrentItem emits nothing, as happens if the
    // item is already current.
    selectionner(choisi);
}

// Takes ownership of the query and displays it; a null query empties the grid. ecritures chooses
// between the two column layouts: the list of entries shows columns 0 to 5, and the list of sets
// shows everything except column 0.
void TfrmVisuTransfertEcritures::montrerDetail(std::unique_ptr<db::Query> q, bool ecritures) {
    // Must come before the assignment below, which destroys the old query while the model would
    // still be pointing to it.
    modele_->SetDataset(nullptr);
    detail_ = std::move(q);
    if (!detail_) {
        modele_->Reset();
        return;
    }
    // The display formats are installed before the query is given to the model, so the grid never
    // shows raw values. They change only the text: a null amount or date appears blank, and the
    // field keeps its value.
    if (ecritures) {
        detail_->FieldByName(QStringLiteral("Montant")).SetOnGetText([](const db::Field& f) {
            return f.IsNull() ? QString() : TdmModeleModule::FormatMontant(f.AsCurrency());
        });
        detail_->FieldByName(QStringLiteral("Origine")).SetOnGetText([](const db::Field& f) {
            return OrigineEnClair(f.AsString());
        });
    } else {
        detail_->FieldByName(QStringLiteral("Date")).SetOnGetText([](const db::Field& f) {
            return f.IsNull() ? QString() : f.AsDate().toString(QStringLiteral("dd/MM/yyyy"));
        });
    }
    modele_->SetDataset(detail_.get());
    // Titles are assigned by position, so TitresEcritures must follow the order of the query's
    // columns.
    if (ecritures)
        for (int i = 0; i < TitresEcritures().size(); ++i)
            modele_->SetColumnTitle(i, TitresEcritures().at(i));
    modele_->Reset();
    // The sort columns and the print's group stay hidden; the set's id too.
    for (int c = 0; c < detail_->FieldCount(); ++c) grille_->setColumnHidden(c, ecritures ? c >= 6 : c == 0);
}

// Loads the detail of a node, then sets the actions to match. It is reached both from the tree's
// signal and directly from ConstruireArbreTransferts, and it ignores a null item.
void TfrmVisuTransfertEcritures::selectionner(QTreeWidgetItem* item) {
    if (!item) return;
    Sablier sablier;
    const int niveau = Niveau(item);
    std::unique_ptr<db::Query> q;
    main_.RafraichirInstantane();
    try {
        if (niveau == Racine) {
            titre_->setText(QStringLiteral("Les transferts des écritures automatiques"));
            q = dm_->VoirListeTransferts();
        } else if (niveau == Transfert) {
            titre_->setText(Id(item) == -1 ? QStringLiteral("Ecritures en attente de transfert")
                                           : QStringLiteral("Les écritures du transfert ") + item->text(0));
            // "TT" is passed where a family code would go and asks for the entries of the whole
            // set; Imprimer uses the same value.
            q = dm_->VoirListeEcrituresEnAttente(Id(item), QStringLiteral("TT"));
        } else {
            titre_->setText(QStringLiteral("Les ") + item->text(0) + QStringLiteral(" du transfert ") +
                            item->parent()->text(0));
            q = dm_->VoirListeEcrituresEnAttente(Id(item), item->data(0, kRoleCode).toString());
        }
    } catch (const std::exception& e) {
        main_.Log('E', QStringLiteral("PILVO : ") + QString::fromUtf8(e.what()),
                  QStringLiteral("TfrmVisuTransfertEcritures.tvMaitreChange"));
        // The failure is logged and the query dropped, so the grid is emptied instead of keeping
        // the detail of another node under the new title. The actions are still updated below.
        q.reset();
    }
    montrerDetail(std::move(q), niveau != Racine);
    pages_->setCurrentIndex(0);
    switch (niveau) {
        case Racine:
            actTransferer_->setEnabled(false);
            actImprimer_->setEnabled(false);
            break;
        case Transfert: {
            // An existing set can always be redone or printed. The waiting set, whose id is -1,
            // needs at least one family: with no children there is nothing to send and both
            // actions are disabled.
            const bool actif = Id(item) != -1 || item->childCount() > 0;
            actTransferer_->setEnabled(actif);
            actImprimer_->setEnabled(actif);
            break;
        }
        default:
            // A family can be printed on its own, but sending applies to a whole set.
            actTransferer_->setEnabled(false);
            actImprimer_->setEnabled(true);
            break;
    }
}

bool TfrmVisuTransfertEcritures::event(QEvent* e) {
    // The refresh request is handled here and goes no further; other events follow the base class.
    if (e->type() == kRefreshListEvent) {
        RunGuarded([this] { Actualiser(); });
        return true;
    }
    return MergingChildWindow::event(e);
}

// The node's id, level and code are read before the rebuild, which deletes the items. If no item
// is current, the id is -1 and the waiting set is looked for, then the first one.
void TfrmVisuTransfertEcritures::Actualiser() {
    QTreeWidgetItem* i = tvMaitre_->currentItem();
    const int niveau = Niveau(i);
    ConstruireArbreTransferts(Id(i), niveau == Famille ? i->data(0, kRoleCode).toString() : QString(),
                              niveau == Racine);
}

void TfrmVisuTransfertEcritures::Transferer() {
    QTreeWidgetItem* i = tvMaitre_->currentItem();
    // Checked again here although the action is disabled for unsuitable nodes, because the rest of
    // the method assumes a set that can be sent.
    if (Niveau(i) != Transfert || !actTransferer_->isEnabled()) return;
    // Only a reminder: the sending goes on once the message is closed.
    if (dm_->RappelerTransfertBudget())
        MessageDlgQOR(QStringLiteral("Attention, pensez à transférer le budget, pour que tous les services "
                                     "soient connus du comptable"),
                      mtInformation, mbOKOnly, 0);
    // The id is copied because a refresh can rebuild the tree while a modal window is open, and
    // the item would then no longer exist.
    const std::int64_t id = Id(i);
    const auto ouvrir = [this](std::int64_t transfert) {
        // When ouvrirEnvoi_ is set, it takes the place of the modal window and receives the same
        // id.
        if (ouvrirEnvoi_) return ouvrirEnvoi_(transfert);
        return TfrmModeleTransfertCB_CG::ShowCreateModal<TfrmTransfertEcritures>(main_, session_, transfert,
                                                                                 this);
    };
    if (id == -1) {
        // The waiting entries go out as a new set, without confirmation. The tree is rebuilt
        // whatever the outcome; if nothing is waiting any longer, the selection falls back to the
        // first set.
        ouvrir(-1);
        ConstruireArbreTransferts(-1);
        return;
    }
    // Redoing an existing set needs an explicit Yes; any other answer leaves everything as it was.
    if (MessageDlgQOR(QStringLiteral("Voulez-vous effectuer une reprise de transfert ?"), mtConfirmation,
                      mbYesNo, 0) != mrYes)
        return;
    ouvrir(id);
    ConstruireArbreTransferts(id);
}

void TfrmVisuTransfertEcritures::Imprimer() {
    QTreeWidgetItem* i = tvMaitre_->currentItem();
    if (!i || Niveau(i) == Racine) return;
    const std::int64_t id = Id(i);
    // For a family, the set's name comes from the parent and the family's own text is kept
    // separately. For a set, its own text is used, with "TT" and an empty family text.
    const QString noeud = Niveau(i) == Famille ? i->parent()->text(0) : i->text(0);
    const QString famille = Niveau(i) == Famille ? i->data(0, kRoleCode).toString() : QStringLiteral("TT");
    const QString texteFamille = Niveau(i) == Famille ? i->text(0) : QString();
    // When impression_ is set, it replaces the report, the preview and the run without a window.
    if (impression_) {
        impression_(*dm_, id, famille, noeud);
        return;
    }
    // The reading, the report and the preview all take place inside this call. impression must
    // stay alive until the preview closes, because premier refers to one of its reports.
    main_.LectureCoherente([&] {
        TImpressionTransfert impression(*dm_, id, famille, noeud, texteFamille);
        const auto document = impression.Document();
        // Without a document there is nothing to print, and no preview is opened.
        if (!document) return;
        report::Report& premier = *impression.Etats().front();
        // In a run without windows, the report goes to the given output and the modal preview,
        // which would wait for a user, is skipped.
        if (const auto sansFenetre = report::headless()) {
            report::runHeadless(premier, *document, *sansFenetre);
            return;
        }
        report::ui::PreviewDialog apercu(premier, document, this);
        apercu.setWindowState(apercu.windowState() | Qt::WindowMaximized);
        apercu.setZoom(report::ui::PreviewDialog::Zoom::Fixed, 0.85);
        apercu.exec();
    });
}

}  // namespace qor::pilvo::transfers
