/*
 * Browses the Tessaly transfers with a tree on the left and a table on the right. Choosing a node
 * goes through Selectionner, which records its level, transfer id and kind in niveau_, transfert_
 * and genre_; the list, total, enabled actions, print and transfer all follow from these three.
 * Ids carry meaning by sign: -2 marks the root, another negative id the receipts still waiting,
 * and zero or more a transfer already made. After a refresh or a transfer the tree is rebuilt and
 * the same node is looked up again.
 */
#include "ledrin/budget_exchange/ui/external_receipts_window.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/budget_exchange/ui/external_receipts_wizard.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::budget_exchange {

namespace {
// Each node carries its transfer id and kind under these roles, and Selectionner reads them back.
// The root has an id but no kind.
constexpr int kRoleTransfert = Qt::UserRole;
constexpr int kRoleGenre = Qt::UserRole + 1;
}  // namespace

// The data module is created in the initialiser list by a static method, so a failure there stops
// the construction before any widget exists.
TfrmVisuTransfertTessaly::TfrmVisuTransfertTessaly(QWidget* parent, TFormMode mode)
    : MergingChildWindow(parent), dm_(CreerDataModule()), mode_(mode) {
    setObjectName(QStringLiteral("frmVisuTransfertTessaly"));
    setWindowTitle(QStringLiteral("Transfert du résultat de la validation vers Tessaly"));
    Arbre = new QTreeWidget(this);
    Arbre->setHeaderHidden(true);
    lbTitre = new QLabel(this);
    Liste = new QTableWidget(0, 0, this);
    Liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbTotal = new QLabel(this);
    lbTotal->setAlignment(Qt::AlignRight);
    auto* droite = new QWidget(this);
    auto* ld = new QVBoxLayout(droite);
    ld->addWidget(lbTitre);
    ld->addWidget(Liste, 1);
    ld->addWidget(lbTotal);
    auto* separation = new QSplitter(this);
    separation->addWidget(Arbre);
    separation->addWidget(droite);
    separation->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    auto* barre = new QMenuBar(this);
    layout->setMenuBar(barre);
    layout->addWidget(separation);

    ActionActualiser = new QAction(QStringLiteral("A&ctualiser"), this);
    ActionActualiser->setShortcut(QKeySequence(Qt::Key_F5));
    ActionTransferer = new QAction(QStringLiteral("&Transférer"), this);
    ActionImprimer = new QAction(QStringLiteral("Im&primer"), this);
    ActionImprimer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // Access rights act on visibility, while Selectionner switches the enabled state with the
    // node. Keeping the two apart means that a selection cannot bring the action back in a
    // read-only window.
    ActionTransferer->setVisible(mode_ == fmReadWrite);
    barre->addMenu(QStringLiteral("&Transfert Tessaly"))->addActions({ActionActualiser, ActionTransferer, ActionImprimer});
    // The tree and the table share the menu bar's action objects, so enabling or disabling one
    // shows in all three places.
    for (QWidget* w : {static_cast<QWidget*>(Arbre), static_cast<QWidget*>(Liste)}) {
        w->setContextMenuPolicy(Qt::ActionsContextMenu);
        w->addActions({ActionActualiser, ActionTransferer, ActionImprimer});
    }
    // The members are read when the action fires, so the refresh returns to the node selected at
    // that moment.
    connect(ActionActualiser, &QAction::triggered, this, guarded([this] { ConstruireArbreTransferts(transfert_, genre_); }));
    connect(ActionTransferer, &QAction::triggered, this, guarded([this] { ActionTransfererExecute(); }));
    connect(ActionImprimer, &QAction::triggered, this, guarded([this] { ActionImprimerExecute(); }));
    connect(Arbre, &QTreeWidget::currentItemChanged, this, guarded([this](QTreeWidgetItem* item) { Selectionner(item); }));
    // Must stay last: it ends in Selectionner, which uses the table, both labels and the actions.
    ConstruireArbreTransferts();
}

TfrmVisuTransfertTessaly::~TfrmVisuTransfertTessaly() = default;

// Logs the failure, then rethrows it so that the window is not built without its data module.
std::unique_ptr<TdmTessalyTransfert> TfrmVisuTransfertTessaly::CreerDataModule() {
    try {
        return std::make_unique<TdmTessalyTransfert>(*dmMain(), ContexteSession());
    } catch (const std::exception&) {
        dmMain()->Log('E', QStringLiteral("LEDRIN : erreur à la création du DataModule associé au transfert vers Tessaly"),
                      QStringLiteral("TfrmVisuTransfertTessaly.FormCreate"));
        throw;
    }
}

// Keeps a single window. One already open is returned as it stands, before the mode is looked at,
// so the new caption and mode do not apply to it. Otherwise fmNone opens nothing and returns null,
// and without a host the window is shown on its own.
TfrmVisuTransfertTessaly* TfrmVisuTransfertTessaly::ShowCreate(const QString& caption, TFormMode mode) {
    ChildWindowHost* host = CurrentChildWindowHost();
    if (auto* existant = FindChildWindow<TfrmVisuTransfertTessaly>()) {
        if (host) host->ShowChild(existant);
        return existant;
    }
    if (mode == fmNone) return nullptr;
    auto* w = new TfrmVisuTransfertTessaly(nullptr, mode);
    if (!caption.isEmpty()) w->setWindowTitle(caption);
    host ? host->AddChild(w) : w->show();
    return w;
}

QList<QAction*> TfrmVisuTransfertTessaly::ToolBarActions() const { return {ActionActualiser, ActionTransferer, ActionImprimer}; }

void TfrmVisuTransfertTessaly::ConstruireArbreTransferts(std::int64_t transfertId, QChar genre) {
    // Clearing the tree and setting the current item would emit currentItemChanged and run
    // Selectionner during the rebuild. With the signals blocked to the end of the method, the
    // explicit call at the bottom is the one that fills the list.
    const QSignalBlocker bloque(Arbre);
    Arbre->clear();
    auto* racine = new QTreeWidgetItem(Arbre, {QStringLiteral("Transferts Tessaly")});
    racine->setData(0, kRoleTransfert, QVariant::fromValue<qlonglong>(-2));
    // The root is the fallback when no node matches. Asking for transfer 12 with kind 'R' when it
    // has no refused receipts selects the root, not the node of transfer 12.
    QTreeWidgetItem* choisi = racine;
    for (const TransfertTessaly& t : dm_->ArbreTransferts()) {
        // A negative id has no number or date to show.
        const QString texte = t.id < 0 ? QStringLiteral("en attente")
                                       : QStringLiteral("n° %1 du %2").arg(t.numero).arg(t.date.toString(QStringLiteral("dd/MM/yyyy")));
        auto* n = new QTreeWidgetItem(racine, {texte});
        n->setData(0, kRoleTransfert, QVariant::fromValue<qlonglong>(t.id));
        n->setData(0, kRoleGenre, QStringLiteral("T"));
        if (t.id == transfertId && genre == QLatin1Char('T')) choisi = n;
        // A kind gets a child node only if the transfer has receipts of that kind. The labels are
        // narrow literals with accents, hence the conversion from UTF-8.
        for (const auto& [present, g, libelle] : {std::tuple{t.acceptees, 'A', "Acceptées"}, std::tuple{t.refusees, 'R', "Refusées"}}) {
            if (!present) continue;
            auto* k = new QTreeWidgetItem(n, {QString::fromUtf8(libelle)});
            k->setData(0, kRoleTransfert, QVariant::fromValue<qlonglong>(t.id));
            k->setData(0, kRoleGenre, QString(QLatin1Char(g)));
            if (t.id == transfertId && genre == QLatin1Char(g)) choisi = k;
        }
    }
    racine->setExpanded(true);
    Arbre->setCurrentItem(choisi);
    Selectionner(choisi);
}

// Fills the right-hand side for one node. A null item empties the table and leaves the three
// selection members as they were.
void TfrmVisuTransfertTessaly::Selectionner(QTreeWidgetItem* item) {
    Liste->clear();
    Liste->setRowCount(0);
    if (!item) return;
    // The level is the number of ancestors: none for the root, one for a transfer or the waiting
    // receipts, two for a kind.
    niveau_ = item->parent() ? (item->parent()->parent() ? 2 : 1) : 0;
    transfert_ = item->data(0, kRoleTransfert).toLongLong();
    // Only level 2 reads the stored kind. The root has none, and taking the first character of an
    // empty string would be out of range.
    genre_ = niveau_ == 2 ? item->data(0, kRoleGenre).toString().at(0) : QLatin1Char('T');
    if (niveau_ == 0) {
        lbTitre->setText(QStringLiteral(" Les transferts vers Tessaly"));
        const auto transferts = dm_->VoirListeTransferts();
        Liste->setColumnCount(2);
        Liste->setHorizontalHeaderLabels({QStringLiteral("Numéro"), QStringLiteral("Date")});
        for (int r = 0; r < static_cast<int>(transferts.size()); ++r) {
            const TransfertTessaly& t = transferts[static_cast<std::size_t>(r)];
            Liste->insertRow(r);
            int c = 0;
            for (const QString& texte : {QString::number(t.numero), t.date.toString(QStringLiteral("dd/MM/yyyy"))}) {
                auto* cellule = new QTableWidgetItem(texte);
                cellule->setTextAlignment(Qt::AlignCenter);
                Liste->setItem(r, c++, cellule);
            }
        }
        // The root lists transfers, not receipts, so it has no amount to total and nothing to
        // transfer or print.
        lbTotal->hide();
        ActionTransferer->setEnabled(false);
        ActionImprimer->setEnabled(false);
        return;
    }
    // The parent's text completes the title at level 2: "Refusées" under transfer 4 gives "
    // Refusées du transfert n° 4 du 02/05/2024".
    lbTitre->setText(niveau_ == 1 ? (transfert_ < 0 ? QStringLiteral("Recettes externes en attente de transfert vers Tessaly")
                                                    : QStringLiteral(" Transfert ") + item->text(0))
                                  : QStringLiteral(" ") + item->text(0) + QStringLiteral(" du transfert ") +
                                        item->parent()->text(0));
    const auto lignes = dm_->VoirListeRecettesExternes(transfert_, genre_);
    // A transfer's own list needs a column for the outcome; under a kind the outcome is known, and
    // the accounts are shown instead. The cells built below must keep the order and count of these
    // titles, because titres[c] decides the alignment of cell c.
    const QStringList titres = niveau_ == 1 ? QStringList{" N° facture ", " N° avoir ", " N° bordereau ", " N° ordre ", "Montant",
                                                          " Débiteur ", " Accepté/Rejeté "}
                                            : QStringList{" N° facture ", " N° avoir ", " N° bordereau ", " N° ordre ",
                                                          " Imputation ", " Compte liaison ", "Montant", " Débiteur "};
    Liste->setColumnCount(static_cast<int>(titres.size()));
    Liste->setHorizontalHeaderLabels(titres);
    Currency total;
    for (int r = 0; r < static_cast<int>(lignes.size()); ++r) {
        const LigneRecetteTessaly& l = lignes[static_cast<std::size_t>(r)];
        total += l.montant;
        // Any state other than "OK" is displayed as rejected.
        const QStringList cellules =
            niveau_ == 1 ? QStringList{l.factn, l.avoir, l.bord, l.ordre, MontantToStr(l.montant), l.debiteur,
                                       l.etat == QLatin1String("OK") ? QStringLiteral("Acceptée") : QStringLiteral("Rejetée")}
                         : QStringList{l.factn, l.avoir, l.bord, l.ordre, l.imputation, l.compte4, MontantToStr(l.montant),
                                       l.debiteur};
        Liste->insertRow(r);
        for (int c = 0; c < cellules.size(); ++c) {
            auto* cellule = new QTableWidgetItem(cellules[c]);
            if (titres[c] == QLatin1String("Montant")) cellule->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Liste->setItem(r, c, cellule);
        }
    }
    // Columns are found by exact title, spaces included, since their place varies: "Montant" is at
    // index 4 at level 1 and at 6 under a kind. The outcome column exists only at level 1, hence
    // the condition on the next line.
    Liste->setColumnWidth(static_cast<int>(titres.indexOf(QStringLiteral("Montant"))), 127);
    if (niveau_ == 1) Liste->setColumnWidth(static_cast<int>(titres.indexOf(QStringLiteral(" Accepté/Rejeté "))), 127);
    lbTotal->setText(QStringLiteral("Total : ") + MontantToStr(total));
    lbTotal->show();
    // A transfer covers the whole node of level 1, never one kind alone. It is enabled for waiting
    // receipts and for a transfer already made, which can be redone.
    ActionTransferer->setEnabled(niveau_ == 1 && !lignes.empty());
    ActionImprimer->setEnabled(!lignes.empty());
}

// Waiting receipts go straight to the wizard, while a transfer already made needs a Yes first.
void TfrmVisuTransfertTessaly::ActionTransfererExecute() {
    if (niveau_ != 1) return;
    if (transfert_ >= 0 &&
        MessageDlgQOR(QStringLiteral("Voulez-vous effectuer une reprise de transfert ?"), mtConfirmation, mbYesNo, 0) != mrYes)
        return;
    TfrmAssistTransfertTessaly::ShowCreateModal(QStringLiteral("Transfert vers TESSALY"), transfert_);
    // The tree is rebuilt whatever the wizard's outcome. If the waiting node is gone by then, the
    // root is selected.
    ConstruireArbreTransferts(transfert_, QLatin1Char('T'));
}

// Prints the chosen node. The filter is set before the receipts are selected, and errors are
// logged and shown here without reaching the caller.
void TfrmVisuTransfertTessaly::ActionImprimerExecute() {
    try {
        dm_->SetFiltre(genre_);
        dm_->SelectionnerRecettes(transfert_);
        if (dm_->Acceptees().empty() && dm_->Refusees().empty()) {
            MessageDlgQOR(QStringLiteral("Il n'y a pas de données à transferer vers TESSALY.\r\nEdition impossible."),
                          mtWarning, mbOKOnly, 0);
            return;
        }
        // Waiting receipts are printed with number 0 and a null date, as no transfer record exists
        // to read them from.
        int numero = 0;
        QDate date;
        if (transfert_ >= 0) std::tie(numero, date) = dm_->LireTransfert(transfert_);
        auto etat = CreerEtatTessaly(dm_->Acceptees(), dm_->Refusees(), genre_, numero, date,
                                     TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId));
        report::ui::preview(*etat, this);
    } catch (const std::exception& e) {
        dmMain()->Log('E', QStringLiteral("LEDRIN : Erreur lors de l'édition du transfert : ") + QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmVisuTransfertTessaly.ActionImprimerExecute"));
        MessageDlgQOR(QStringLiteral("Erreur lors de l'édition du rapport d'accompagnement des transferts. Consultez le "
                                     "journal de l'application pour en savoir plus."),
                      mtError, mbOKOnly, 0);
    }
}

// Logs an opening failure with its text and passes the exception on to whoever triggered the
// action.
void RegisterExternalReceiptsWindow() {
    TMainForm::RegisterOpener(QStringLiteral("ActionTransfertTessaly"), [](const ActionDef& action, TFormMode mode) {
        try {
            TfrmVisuTransfertTessaly::ShowCreate(action.windowCaption, mode);
        } catch (const std::exception& e) {
            dmMain()->Log('E', QStringLiteral("LEDRIN : impossible d'ouvrir la fenêtre de transfert vers Tessaly ") +
                                   QString::fromUtf8(e.what()),
                          QStringLiteral("TfrmVisuTransfertTessaly.ShowCreate"));
            throw;
        }
    });
}

}  // namespace qor::ledrin::budget_exchange
