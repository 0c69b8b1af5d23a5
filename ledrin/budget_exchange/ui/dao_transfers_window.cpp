/*
 * Shows a tree of expense sets and the rows of the node chosen, and starts the sending of a set.
 * Rebuilding the tree ends in Selectionner, which sets niveau_, transfert_, genre_, lignes_ and
 * titreEtat_ together; the actions, the print and the next rebuild work from these fields, not
 * from the tree. A sending opens the modal window and then rebuilds the tree. The ids carry the
 * state: -2 for the root, -1 for what waits, 0 or more for a set sent. The last function links the
 * menu actions to the three windows.
 */
#include "ledrin/budget_exchange/ui/dao_transfers_window.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/budget_exchange/dao/dao_lists_report.h"
#include "platform/report/ui/preview_dialog.h"
#include "ledrin/budget_exchange/ui/dao_history_window.h"
#include "ledrin/budget_exchange/ui/dao_set_window.h"
#include "ledrin/budget_exchange/ui/dao_waiting_window.h"

namespace qor::ledrin::budget_exchange {

namespace {
// Data kept on the tree's nodes: the set's id on every node, and the kind's letter on the nodes
// below the root.
constexpr int kRoleTransfert = Qt::UserRole;
constexpr int kRoleGenre = Qt::UserRole + 1;

// Every value other than D reads as a petty expense.
QString TexteGenre(const QString& type) {
    return type == QLatin1String("D") ? QStringLiteral("Diverse") : QStringLiteral("Menue");
}
}  // namespace

TfrmVisuTransfertDAO::TfrmVisuTransfertDAO(QWidget* parent, TFormMode mode)
    : MergingChildWindow(parent), dm_(std::make_unique<TdmTransfertDAO>(*dmMain(), ContexteSession())), mode_(mode) {
    setObjectName(QStringLiteral("frmVisuTransfertDAO"));
    setWindowTitle(QStringLiteral("Transfert des dépenses avant ordonnancement"));
    SetHelpContext(620);
    Arbre = new QTreeWidget(this);
    Arbre->setHeaderHidden(true);
    lbTitre = new QLabel(this);
    Liste = new QTableWidget(0, 0, this);
    Liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* droite = new QWidget(this);
    auto* ld = new QVBoxLayout(droite);
    ld->addWidget(lbTitre);
    ld->addWidget(Liste, 1);
    auto* separation = new QSplitter(this);
    separation->addWidget(Arbre);
    separation->addWidget(droite);
    separation->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    auto* barre = new QMenuBar(this);
    layout->setMenuBar(barre);
    layout->addWidget(separation);

    ActionTransferer = new QAction(QStringLiteral("&Transférer..."), this);
    ActionImprimer = new QAction(QStringLiteral("&Imprimer..."), this);
    ActionImprimer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ActionActualiser = new QAction(QStringLiteral("&Actualiser"), this);
    ActionActualiser->setShortcut(QKeySequence(Qt::Key_F5));
    // Visibility follows the window's mode and is set once, while Selectionner turns the enabled
    // state on and off with the node. A read-only window thus never shows the action, whatever the
    // node.
    ActionTransferer->setVisible(mode_ == fmReadWrite);
    ActionImprimer->setEnabled(false);
    barre->addMenu(QStringLiteral("&Transfert DAO"))->addActions({ActionTransferer, ActionImprimer, ActionActualiser});
    for (QWidget* w : {static_cast<QWidget*>(Arbre), static_cast<QWidget*>(Liste)}) {
        w->setContextMenuPolicy(Qt::ActionsContextMenu);
        w->addActions({ActionTransferer, ActionImprimer, ActionActualiser});
    }
    // Rebuilds around the node now shown. Both fields are passed by value, which matters because
    // Selectionner overwrites them before the rebuild returns.
    connect(ActionActualiser, &QAction::triggered, this, guarded([this] { ConstruireArbreTransferts(transfert_, genre_); }));
    connect(ActionTransferer, &QAction::triggered, this, guarded([this] { ActionTransfererExecute(); }));
    connect(ActionImprimer, &QAction::triggered, this, guarded([this] { Print(); }));
    connect(Arbre, &QTreeWidget::currentItemChanged, this, guarded([this](QTreeWidgetItem* item) { Selectionner(item); }));
    ConstruireArbreTransferts();
}

TfrmVisuTransfertDAO::~TfrmVisuTransfertDAO() = default;

TfrmVisuTransfertDAO* TfrmVisuTransfertDAO::ShowCreate(const QString& caption, TFormMode mode) {
    ChildWindowHost* host = CurrentChildWindowHost();
    // The mode counts only for a window made here; one already open keeps its own.
    if (auto* existant = FindChildWindow<TfrmVisuTransfertDAO>()) {
        if (host) host->ShowChild(existant);
        return existant;
    }
    if (mode == fmNone) return nullptr;
    auto* w = new TfrmVisuTransfertDAO(nullptr, mode);
    if (!caption.isEmpty()) w->setWindowTitle(caption);
    host ? host->AddChild(w) : w->show();
    return w;
}

QList<QAction*> TfrmVisuTransfertDAO::ToolBarActions() const { return {ActionTransferer, ActionImprimer, ActionActualiser}; }

// Ends on the root when no node matches. With (7, 'D') the miscellaneous node of set 7 is chosen;
// if that set has none, the root is chosen and not set 7.
void TfrmVisuTransfertDAO::ConstruireArbreTransferts(std::int64_t transfertId, QChar genre) {
    // Keeps clear() and setCurrentItem from reaching Selectionner through the signal; it is called
    // once, directly, at the end, when the tree is complete.
    const QSignalBlocker bloque(Arbre);
    Arbre->clear();
    auto* racine = new QTreeWidgetItem(Arbre, {QStringLiteral("Transferts DAO")});
    racine->setData(0, kRoleTransfert, QVariant::fromValue<qlonglong>(-2));
    QTreeWidgetItem* choisi = racine;
    for (const TNoeudTransfertDAO& t : dm_->ConstruireArbreTransferts()) {
        const QString texte = t.transfertId < 0 ? QStringLiteral("en attente") : t.Texte();
        auto* n = new QTreeWidgetItem(racine, {texte});
        n->setData(0, kRoleTransfert, QVariant::fromValue<qlonglong>(t.transfertId));
        n->setData(0, kRoleGenre, QStringLiteral("T"));
        if (t.transfertId == transfertId && genre == QLatin1Char('T')) choisi = n;
        // A set flagged with miscellaneous expenses only gets one child, D; one with both gets D,
        // then M. Each child repeats its set's id, so a selection reads the id from its own node.
        for (const auto& [present, g, libelle] :
             {std::tuple{t.diverses, 'D', "Diverses dépenses"}, std::tuple{t.menues, 'M', "Menues dépenses"}}) {
            if (!present) continue;
            auto* k = new QTreeWidgetItem(n, {QString::fromUtf8(libelle)});
            k->setData(0, kRoleTransfert, QVariant::fromValue<qlonglong>(t.transfertId));
            k->setData(0, kRoleGenre, QString(QLatin1Char(g)));
            if (t.transfertId == transfertId && genre == QLatin1Char(g)) choisi = k;
        }
    }
    racine->setExpanded(true);
    Arbre->setCurrentItem(choisi);
    Selectionner(choisi);
}

void TfrmVisuTransfertDAO::Selectionner(QTreeWidgetItem* item) {
    // clear() empties the cells and headers but keeps the dimensions, hence setRowCount. What
    // belongs to the previous node goes first, so that a null item leaves no rows to print.
    Liste->clear();
    Liste->setRowCount(0);
    lignes_.clear();
    titreEtat_.clear();
    ActionImprimer->setEnabled(false);
    if (!item) return;
    // Depth in the tree, found by looking at the parents: the root has none (0), a set or the
    // waiting node has the root above it (1), a kind node has one of those above it (2).
    niveau_ = item->parent() ? (item->parent()->parent() ? 2 : 1) : 0;
    transfert_ = item->data(0, kRoleTransfert).toLongLong();
    // at(0) needs a text that is not empty, which holds because each kind node was given its
    // letter when the tree was built.
    genre_ = niveau_ == 2 ? item->data(0, kRoleGenre).toString().at(0) : QLatin1Char('T');
    if (niveau_ == 0) {
        lbTitre->setText(QStringLiteral(" Les transferts de DAO"));
        const auto jeux = dm_->VoirListeTransferts();
        Liste->setColumnCount(2);
        Liste->setHorizontalHeaderLabels({QStringLiteral("Numéro"), QStringLiteral("Date")});
        for (int r = 0; r < static_cast<int>(jeux.size()); ++r) {
            Liste->insertRow(r);
            Liste->setItem(r, 0, new QTableWidgetItem(QString::number(jeux[static_cast<std::size_t>(r)].numero)));
            auto* d = new QTableWidgetItem(jeux[static_cast<std::size_t>(r)].date.toString(QStringLiteral("dd/MM/yyyy")));
            d->setTextAlignment(Qt::AlignCenter);
            Liste->setItem(r, 1, d);
        }
        ActionTransferer->setEnabled(false);
        return;
    }
    if (niveau_ == 1)
        lbTitre->setText(transfert_ < 0 ? QStringLiteral(" DAO en attente de transfert")
                                        : QStringLiteral(" Transfert ") + item->text(0));
    else
        lbTitre->setText(QStringLiteral(" ") + item->text(0) + QStringLiteral(" du transfert ") + item->parent()->text(0));
    // A kind node prints under its set's (or the waiting node's) title.
    const QTreeWidgetItem* noeud = niveau_ == 2 ? item->parent() : item;
    titreEtat_ = transfert_ < 0 ? QStringLiteral("DEPENSES AVANT ORDONNANCEMENT EN ATTENTE DE TRANSFERT")
                                : QStringLiteral("DEPENSES AVANT ORDONNANCEMENT DU TRANSFERT ") + noeud->text(0).toUpper();
    lignes_ = dm_->VoirListeDAO(transfert_, genre_);
    const auto& lignes = lignes_;
    QStringList titres{QStringLiteral("Type de dépense"), QStringLiteral("Date de validation"),
                       QStringLiteral("Compte par nature"), QStringLiteral("Nature"), QStringLiteral("Montant"),
                       QStringLiteral("Service")};
    // Below a kind node the type column would say the same thing on every row, so it is left out:
    // six columns at level 1, five at level 2.
    const bool avecGenre = niveau_ == 1;
    if (!avecGenre) titres.removeFirst();
    Liste->setColumnCount(static_cast<int>(titres.size()));
    Liste->setHorizontalHeaderLabels(titres);
    for (int r = 0; r < static_cast<int>(lignes.size()); ++r) {
        const TLigneDAO& l = lignes[static_cast<std::size_t>(r)];
        QStringList cellules{TexteGenre(l.type), l.dateValidation.toString(QStringLiteral("dd/MM/yyyy")), l.compteNature,
                             l.nature, MontantToStr(l.montant), l.service};
        // Must go together with the title removed above, or the cells would stand one column to
        // the right of their headers.
        if (!avecGenre) cellules.removeFirst();
        Liste->insertRow(r);
        for (int c = 0; c < cellules.size(); ++c) {
            auto* cellule = new QTableWidgetItem(cellules[c]);
            // Found by its title because its position changes: 4 with the type column, 3 without.
            if (titres[c] == QLatin1String("Montant")) cellule->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Liste->setItem(r, c, cellule);
        }
    }
    if (Liste->columnCount() > 0) Liste->setColumnWidth(static_cast<int>(titres.indexOf(QStringLiteral("Montant"))), 127);
    // Only a whole set, or all that waits, can be sent, and only if it has rows; a kind alone can
    // be printed but not sent.
    ActionTransferer->setEnabled(niveau_ == 1 && !lignes.empty());
    ActionImprimer->setEnabled(!lignes.empty());
}

void TfrmVisuTransfertDAO::Print() {
    // The root lists sets, not expenses, so there is nothing to print and no message. The action
    // is disabled for an empty list; the warning below serves a direct call.
    if (niveau_ == 0) return;
    if (lignes_.empty()) {
        MessageDlgQOR(TexteAucuneDAOaEditer(), mtWarning, mbOKOnly, 0);
        return;
    }
    auto etat = CreerEtatTransfertDAO(
        lignes_, TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId), titreEtat_);
    report::ui::preview(*etat, this);
}

void TfrmVisuTransfertDAO::ActionTransfererExecute() {
    if (niveau_ != 1) return;
    // An id of 0 or more is a set already sent, so the question is about doing it again. For the
    // waiting node (-1) the user is asked only when some entries are incomplete; if DAOToutesOK
    // returns true, the sending window opens at once.
    if (transfert_ >= 0) {
        if (MessageDlgQOR(QStringLiteral("Voulez-vous effectuer une reprise de transfert ?"), mtConfirmation, mbYesNo, 0) !=
            mrYes)
            return;
    } else if (!dm_->DAOToutesOK() &&
               MessageDlgQOR(QStringLiteral("Les informations des DAO en attente de transfert n'ont pas toutes été "
                                            "saisies.\rVoulez-vous poursuivre ce transfert ?"),
                             mtConfirmation, mbYesNo, 0) != mrYes) {
        return;
    }
    TfrmModeleTransfertCB_CG::ShowCreateModal<TfrmTransfertDAO>(*dmMain(), ContexteSession(), transfert_, this);
    // The tree may have changed during the sending. It comes back to the same set or to the
    // waiting node, or to the root if that node is no longer there.
    ConstruireArbreTransferts(transfert_ < 0 ? -1 : transfert_, QLatin1Char('T'));
}

void RegisterDAOWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionDAOTransfertOrdonnateur"), [](const ActionDef& action, TFormMode mode) {
        try {
            TfrmVisuTransfertDAO::ShowCreate(action.windowCaption, mode);
        } catch (const std::exception& e) {
            dmMain()->Log('E', QStringLiteral("LEDRIN : impossible d'ouvrir la fenêtre de transfert des DAO ") +
                                   QString::fromUtf8(e.what()),
                          QStringLiteral("TfrmVisuTransfertDAO.ShowCreate"));
            // Logged with its own text, then thrown on so that the caller still learns that the
            // window did not open.
            throw;
        }
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionDAOenAttenteCG"), [](const ActionDef& action, TFormMode mode) {
        // Without the budget's services the pending expenses cannot be charged yet; the user may still look.
        if (MainQueries(*dmMain()).Services_Vide() &&
            MessageDlgQOR(QStringLiteral("Le budget n'a pas été réceptionné.\rVoulez-vous quand même visualiser les DAO "
                                         "en attente ?"),
                          mtInformation, mbYesNo, 0) != mrYes)
            return;
        // Reached when the services are there, or when the user said yes to looking without them.
        TfrmVisuDAOenAttente::ShowCreate(action.windowCaption, mode);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionHistoriqueDao"), [](const ActionDef& action, TFormMode mode) {
        TfrmVisuHistoriqueDao::ShowCreate(action.windowCaption, mode);
    });
}

}  // namespace qor::ledrin::budget_exchange
