/*
 * Shows the external revenue transfers as a tree with the rows of the chosen node beside it, and
 * sends, sends again or prints the set behind that node. Actualiser reads the nodes, rebuilds the
 * tree with a copy of each TNoeudTRF attached to its item, and selects one; tvMaitreChange then
 * fills modele_ and decides which actions are enabled. The action handlers get the node back
 * through noeudCourant. The sending itself runs in TfrmTransfertRecExt, a modal window with its
 * own data module, after which the tree is rebuilt.
 */
#include "pilvo/external/ui/recext_window.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>

#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/transfers.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "pilvo/external/recext/recext_report.h"
#include "platform/db/db_error.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::external {

namespace {

const QString kTitre = QStringLiteral("Transfert des recettes externes");

// Holds the node by value, because the vector it comes from is local to Actualiser. In noeud,
// genre 0 is the root, 1 the set awaiting transfer and 2 a former transfer.
struct DonneeNoeud : TreeNodeData {
    TNoeudTRF noeud;
};

}  // namespace

// ---- the sending window ----

TfrmTransfertRecExt::TfrmTransfertRecExt(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire,
                                         QWidget* parent)
    : TfrmModeleTransfertCB_CG(dm, contexte, transfertARefaire, parent),
      dm_(std::make_unique<TdmVisuTransfertRecExt>(dm, contexte)) {
    setObjectName(QStringLiteral("frmTransfertRecExt"));
    setWindowTitle(kTitre);
    SetContexteAide(491);
}

TfrmTransfertRecExt::~TfrmTransfertRecExt() = default;

// The file list is asked of TdmVisuTransfertRecExt, the class that also carries out the transfer,
// so it is not repeated here.
void TfrmTransfertRecExt::InitialiserTransfert() {
    DefinirGenre(QStringLiteral("RECEXT"), PartieEtablissementTransfert(Contexte().etablissementId),
                 TdmVisuTransfertRecExt::Fichiers());
}

// Returns the number of the transfer, or -1 on failure. Handlers are tried in order, so the
// general std::exception one must stay last or it would take the cases that have their own
// message.
int TfrmTransfertRecExt::EffectuerTransfert() {
    try {
        // TransfertARefaire() is the id of the set to redo, or -1 for a new one, as passed by
        // ActionTransfererExecute.
        const int numero = dm_->EffectuerTransfert(RepTravail(), TransfertARefaire());
        RafraichirMenusPrincipaux();
        return numero;
    } catch (const EDBMAJImpossible& e) {
        // Nothing was written: the refusal is the user's message.
        Main().Log('I', QStringLiteral("PILVO : ") + e.Message(), QStringLiteral("(TfrmTransfertRecExt.EffectuerTRansfert"));
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        // The user has just read the reason, so the template's own failure message is switched
        // off.
        SetAfficherMessageEchec(false);
        return -1;
    } catch (const db::DbError& e) {
        // Rolled back: what the user sent from was changed or is held meanwhile.
        Main().Log('I', QStringLiteral("PILVO : ") + QString::fromUtf8(e.what()),
                   QStringLiteral("(TfrmTransfertRecExt.EffectuerTRansfert"));
        Main().GetMessage(240);
        SetAfficherMessageEchec(false);
        return -1;
    } catch (const std::exception& e) {
        Main().Log('I', QStringLiteral("PILVO : ") + QString::fromUtf8(e.what()),
                   QStringLiteral("(TfrmTransfertRecExt.EffectuerTRansfert"));
        // No message was shown on this path, so the template's failure message is left as it was
        // set.
        return -1;
    }
}

// ---- the tree window ----

TfrmVisuTransfertRecExt::TfrmVisuTransfertRecExt(QWidget* parent) : TfrmModeleArbreVisu(parent) {
    setObjectName(QStringLiteral("frmVisuTransfertRecExt"));
    SetHelpContext(490);
    dm_ = std::make_unique<TdmVisuTransfertRecExt>(*dmMain(), ContexteSession());
    lbTitreMaitre->setText(QStringLiteral("Transferts"));
    ActionTransferer = new QAction(QString::fromUtf8("Transférer..."), this);
    AppliquerConseil(ActionTransferer, QString::fromUtf8("Transférer|Effectuer le transfert sélectionné"));
    ActionImprimer = new QAction(QStringLiteral("&Imprimer..."), this);
    AppliquerConseil(ActionImprimer, QStringLiteral("Imprimer|Imprimer"));
    AppliquerConseil(ActionActualiser, QStringLiteral("Actualiser|Actualiser les données"));
    connect(ActionTransferer, &QAction::triggered, this, guarded([this] { ActionTransfererExecute(); }));
    connect(ActionImprimer, &QAction::triggered, this, guarded([this] { ActionImprimerExecute(); }));
    pmDetails->addAction(ActionTransferer);
    pmDetails->addAction(ActionImprimer);
    // The tree's pop-up and the window's menu "Transfert" carry them too.
    tvMaitre->insertActions(ActionActualiser, {ActionTransferer, ActionImprimer});
    // Only a menu bar that is a direct child counts; without one, the actions remain in the two
    // pop-up menus.
    if (auto* barre = findChild<QMenuBar*>(QStringLiteral("MainMenu"), Qt::FindDirectChildrenOnly))
        barre->addMenu(QStringLiteral("Transfert"))->addActions({ActionTransferer, ActionImprimer});
    apercu_ = [this](report::Report& r) { report::ui::preview(r, this); };
    // Must exist before Actualiser runs, since tvMaitreChange clears and fills it.
    modele_ = new QStandardItemModel(this);
    DBGrilleDetail->setModel(modele_);
    Actualiser(1, 0);
}

TfrmVisuTransfertRecExt::~TfrmVisuTransfertRecExt() = default;

void TfrmVisuTransfertRecExt::Ouvrir(const QString& caption, TFormMode mode) {
    ShowCreate<TfrmVisuTransfertRecExt>(caption.isEmpty() ? kTitre : caption, mode);
    // The actions follow the access level, known once the window is open.
    if (auto* w = FindChildWindow<TfrmVisuTransfertRecExt>()) w->RefreshData();
}

QList<QAction*> TfrmVisuTransfertRecExt::ToolBarActions() const {
    QList<QAction*> a{ActionTransferer, ActionImprimer};
    a += TfrmModeleArbreVisu::ToolBarActions();
    return a;
}

// Gives nullptr when the current item carries no DonneeNoeud. The pointer leads into the tree
// item's own data, so it must not be used after the tree has been rebuilt.
const TNoeudTRF* TfrmVisuTransfertRecExt::noeudCourant() const {
    auto* d = dynamic_cast<DonneeNoeud*>(NodeData(tvMaitre->currentItem()));
    return d ? &d->noeud : nullptr;
}

// Keeps the selection across a rebuild: genre and numero are copied into the arguments before
// Actualiser empties the tree. With no current node, the set awaiting transfer is asked for.
void TfrmVisuTransfertRecExt::RefreshData() {
    const TNoeudTRF* n = noeudCourant();
    Actualiser(n ? n->genre : 1, n ? n->numero : 0);
}

// The nodes are read in full before the tree is emptied, so a failed read leaves the previous tree
// on screen. For example, Actualiser(2, 12) selects former transfer 12; numero is ignored for the
// other genres.
void TfrmVisuTransfertRecExt::Actualiser(int genre, int numero) {
    std::vector<TNoeudTRF> noeuds;
    try {
        dmMain()->RafraichirInstantane();
        noeuds = dm_->RemplirArbre();
    } catch (const std::exception& e) {
        LogWindowError(QString::fromUtf8("Erreur lors du rafraîchissement des données."),
                       QString::fromUtf8(e.what()) + QStringLiteral(" TfrmVisuTransfertRecExt.RAZtvMaitre"));
        MessageDlgQOR(QString::fromUtf8("Erreur lors du rafraîchissement des données."), mtError, mbOKOnly, 0);
        return;
    }
    ViderArbre();
    QTreeWidgetItem* racine = nullptr;
    QTreeWidgetItem* attente = nullptr;
    QTreeWidgetItem* choisi = nullptr;
    {
        // Items enter the tree before their data is attached, so the signals are held back: a
        // handler running in between would find a node without data.
        const QSignalBlocker bloque(tvMaitre);
        for (const TNoeudTRF& n : noeuds) {
            QTreeWidgetItem* item = nullptr;
            // The root has to come first in noeuds, because every later node is attached to
            // racine.
            if (n.genre == 0)
                racine = item = new QTreeWidgetItem(tvMaitre, {n.Titre()});
            else
                item = new QTreeWidgetItem(racine, {n.Titre()});
            if (n.genre == 1) attente = item;
            if (n.genre == 2 && genre == 2 && n.numero == numero) choisi = item;
            auto d = std::make_unique<DonneeNoeud>();
            d->noeud = n;
            SetNodeData(item, std::move(d));
        }
        if (racine) racine->setExpanded(true);
    }
    // A transfer that is no longer listed falls back to the awaiting set, then to the root.
    if (!choisi) choisi = attente ? attente : racine;
    tvMaitre->setCurrentItem(nullptr);
    tvMaitre->setCurrentItem(choisi);
    // Called directly, so the detail is rebuilt whether or not the new selection triggers it. A
    // second run adds no duplicate rows, since the model is cleared first.
    if (choisi) tvMaitreChange(choisi);
}

// Starts with both actions disabled, the model empty and the total hidden. An early return or a
// failed read therefore never leaves an action enabled for the rows of the previous node.
void TfrmVisuTransfertRecExt::tvMaitreChange(QTreeWidgetItem* node) {
    ActionTransferer->setEnabled(false);
    ActionImprimer->setEnabled(false);
    modele_->clear();
    lbTotal->setVisible(false);
    lbValeurTotal->setVisible(false);
    auto* d = dynamic_cast<DonneeNoeud*>(NodeData(node));
    if (!d) return;
    const TNoeudTRF& n = d->noeud;
    try {
        // The root has no set of its own: it lists the former transfers, and returns with the
        // actions still disabled and no total.
        if (n.genre == 0) {
            lbTitreDetail->setText(QStringLiteral("Les transferts des recettes externes"));
            modele_->setHorizontalHeaderLabels({QString::fromUtf8("Numéro de transfert"), QStringLiteral("Date du transfert")});
            for (const TNoeudTRF& t : dm_->RemplirArbre())
                if (t.genre == 2)
                    modele_->appendRow({new QStandardItem(QString::number(t.numero)),
                                        new QStandardItem(t.date.toString(QStringLiteral("dd/MM/yyyy")))});
            SetColumnToResize(1);
            RedimensionnerColonne();
            return;
        }
        lbTitreDetail->setText(n.genre == 1 ? QStringLiteral("En attente")
                                            : QStringLiteral("Recettes externes du transfert ") + node->text(0));
        modele_->setHorizontalHeaderLabels(
            {QStringLiteral("Convention"), QStringLiteral("Avenant"), QStringLiteral("Imputation"), QStringLiteral("Montant")});
        Currency total;
        // -1 asks for the set awaiting transfer; otherwise the set's id is passed, not the numero
        // shown to the user.
        for (const TLigneRecExt& l : dm_->Ensemble(n.genre == 1 ? -1 : n.id)) {
            total += l.montant;
            auto* montant = new QStandardItem(MontantToStr(l.montant));
            montant->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            modele_->appendRow({new QStandardItem(l.convention),
                                new QStandardItem(l.avenant == 0 ? QString() : QString::asprintf("%02d", l.avenant)),
                                new QStandardItem(l.imputation), montant});
        }
        const bool lignes = modele_->rowCount() > 0;
        lbTotal->setVisible(true);
        lbValeurTotal->setVisible(true);
        lbValeurTotal->setText(MontantToStr(total));
        // Section 2 is "Imputation". This is set again on each fill because clearing the model
        // removes its columns, and it has to follow the headers that bring them back.
        DBGrilleDetail->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        // Sending needs rows and write access; printing needs rows alone.
        ActionTransferer->setEnabled(lignes && FormMode() == fmReadWrite);
        ActionImprimer->setEnabled(lignes);
        SetColumnToResize(2);
        RedimensionnerColonne();
    } catch (const std::exception& e) {
        LogWindowError(QString::fromUtf8("Erreur lors de l'accès à une branche de l'arbre."),
                       QString::fromUtf8(e.what()) + QStringLiteral(" TfrmVisuTransfertRecExt.tvMaitreChanging"));
        MessageDlgQOR(QString::fromUtf8("Erreur lors de l'accès à une branche de l'arbre."), mtError, mbOKOnly, 0);
    }
}

void TfrmVisuTransfertRecExt::ActionTransfererExecute() {
    // The sending writes: read-write access only, whatever enabled the action.
    if (FormMode() != fmReadWrite) return;
    const TNoeudTRF* n = noeudCourant();
    // Tested again here, as the handler does not rely on the enabled state: the root and an empty
    // set have nothing to send.
    if (!n || n->genre == 0 || modele_->rowCount() == 0) return;
    if (n->genre == 2) {
        if (MessageDlgQOR(QString::fromUtf8("Le transfert a déjà été effectué. Voulez-vous faire une reprise ?"),
                          mtConfirmation, mbYesNo, 0) != mrYes)
            return;
        // Copied before the modal window opens, because n points into a tree item that a rebuild
        // would delete. It lets the same transfer be selected again afterwards.
        const int numero = n->numero;
        TfrmModeleTransfertCB_CG::ShowCreateModal<TfrmTransfertRecExt>(*dmMain(), ContexteSession(), n->id, this);
        Actualiser(2, numero);
        return;
    }
    TfrmModeleTransfertCB_CG::ShowCreateModal<TfrmTransfertRecExt>(*dmMain(), ContexteSession(), -1, this);
    Actualiser(1, 0);
}

void TfrmVisuTransfertRecExt::ActionImprimerExecute() {
    const TNoeudTRF* n = noeudCourant();
    if (!n || n->genre == 0) return;
    dmMain()->RafraichirInstantane();
    // Takes the same id convention as the detail, -1 for the awaiting set. A null report simply
    // shows nothing.
    auto etat = EditionRecExt(*dm_, n->genre == 1 ? -1 : n->id, TEntetePage::Courant());
    if (etat) apercu_(*etat);
}

}  // namespace qor::pilvo::external
