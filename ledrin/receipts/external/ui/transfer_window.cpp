// The external receipts' transfer window: the tree, the detail, the wizard's and the list's openers.
#include "ledrin/receipts/external/ui/transfer_window.h"

#include <QMenu>
#include <QMenuBar>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/receipts/external/ui/transfer_wizard.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::external {

namespace {

// Payload hung on the establishment and transfer items of the tree. The root gets none, so code
// that may meet the root tests for null first.
struct DonneeNoeud : TreeNodeData {
    TNoeudTransfert noeud;
};

// Counts the ancestors: the root gives 0, an establishment 1, a pending or past transfer 2. A null
// item also gives 0, so a test for level 2 rejects it too.
int niveau(QTreeWidgetItem* n) {
    int i = 0;
    for (; n && n->parent(); n = n->parent()) ++i;
    return i;
}

// An invalid QDate gives an empty text, so such a cell stays blank.
QString date(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace

// The closing RefreshData ends in tvMaitreChange, which disables both actions and clears modele_.
// All three must therefore exist before that call.
TfrmVisuEncaissementsTransfert::TfrmVisuEncaissementsTransfert(QWidget* parent) : TfrmModeleArbreVisu(parent) {
    setObjectName(QStringLiteral("frmVisuEncaissementsTransfert"));
    dm_ = std::make_unique<TdmEncaissementsTransfert>(*dmMain(), ContexteSession());
    lbTitreMaitre->setText(QStringLiteral("Transferts"));
    ActionTransferer = new QAction(QString::fromUtf8("Transférer"), this);
    ActionTransferer->setToolTip(QString::fromUtf8("Transférer les encaissements"));
    ActionImprimer = new QAction(QStringLiteral("Imprimer"), this);
    ActionImprimer->setToolTip(QString::fromUtf8("Imprimer la liste des encaissements transférés"));
    ActionImprimer->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    connect(ActionTransferer, &QAction::triggered, this, guarded([this] { ActionTransfererExecute(); }));
    connect(ActionImprimer, &QAction::triggered, this, guarded([this] { ActionImprimerExecute(); }));
    // The window's menu and the tree's pop-up hold the same actions, Actualiser last.
    tvMaitre->insertActions(ActionActualiser, {ActionTransferer, ActionImprimer});
    // The menu bar is looked up by object name. When it is missing or has no entry, the two
    // actions stay reachable through the tree alone.
    if (auto* barre = findChild<QMenuBar*>(QStringLiteral("MainMenu")); barre && !barre->actions().isEmpty())
        if (QMenu* menu = barre->actions().constFirst()->menu()) {
            menu->setTitle(QStringLiteral("Transferer"));
            menu->insertActions(ActionActualiser, {ActionTransferer, ActionImprimer});
        }
    modele_ = new QStandardItemModel(this);
    DBGrilleDetail->setModel(modele_);
    RefreshData(0, -1, QString());
}

TfrmVisuEncaissementsTransfert::~TfrmVisuEncaissementsTransfert() = default;

QList<QAction*> TfrmVisuEncaissementsTransfert::ToolBarActions() const {
    QList<QAction*> a{ActionTransferer, ActionImprimer};
    a += TfrmModeleArbreVisu::ToolBarActions();
    return a;
}

// Turns the flat node list into a three-level tree, selects the item that matches the arguments
// and loads its detail. When nothing matches, `choisi` keeps its first value, the root.
void TfrmVisuEncaissementsTransfert::RefreshData(int niv, std::int64_t transfertId, const QString& etablissementId) {
    std::vector<TNoeudTransfert> noeuds;
    try {
        // Read before ViderArbre: when the read fails, the user gets message 352 and the previous
        // tree stays on screen.
        noeuds = dm_->ConstruireArbre();
    } catch (const std::exception& e) {
        dmMain()->Log('E', QString::fromUtf8("LEDRIN : Erreur lors du rafraîchissement des données : ") + QString::fromUtf8(e.what()),
                      QString());
        MessageDlgQOR(dmMain()->GetMessageTexte(352), mtError, mbOKOnly, 0);
        return;
    }
    ViderArbre();
    auto* racine = new QTreeWidgetItem(tvMaitre, {QStringLiteral("Transfert des encaissements")});
    QTreeWidgetItem* etab = nullptr;
    QTreeWidgetItem* choisi = racine;
    for (const TNoeudTransfert& n : noeuds) {
        QTreeWidgetItem* item = nullptr;
        // The sign of `numero` tells the kind of node. For one establishment, entries numbered -1,
        // 0 and 12 give the establishment item, then "En attente" and "N° 12 du ..." beneath it.
        // The establishment's entry has to come before its children, because `etab` is the last
        // one met.
        if (n.numero < 0) {
            etab = item = new QTreeWidgetItem(racine, {QStringLiteral("Etablissement ") + n.etablissementId});
            if (niv == 1 && n.etablissementId == etablissementId) choisi = item;
        } else {
            item = new QTreeWidgetItem(etab, {n.numero == 0 ? QStringLiteral("En attente")
                                                            : QString::fromUtf8("N° ") + QString::number(n.numero) +
                                                                  QStringLiteral(" du ") + date(n.date)});
            // A transfer matches only when both its id and its establishment agree; level 1
            // compares the establishment alone.
            if (niv == 2 && n.etablissementId == etablissementId && n.transfertId == transfertId) choisi = item;
        }
        // The item keeps its own copy of the node, since `noeuds` ends with this call.
        auto d = std::make_unique<DonneeNoeud>();
        d->noeud = n;
        SetNodeData(item, std::move(d));
    }
    racine->setExpanded(true);
    if (choisi->parent()) choisi->parent()->setExpanded(true);
    tvMaitre->setCurrentItem(choisi);
    // Called directly, so the detail is filled without relying on a selection signal.
    tvMaitreChange(choisi);
}

void TfrmVisuEncaissementsTransfert::RefreshData() {
    // Actualiser comes back to the node that was selected.
    QTreeWidgetItem* item = tvMaitre->currentItem();
    const auto* d = item ? static_cast<const DonneeNoeud*>(NodeData(item)) : nullptr;
    // No item, or the root without a payload: the refresh goes back to the root.
    if (!d) {
        RefreshData(0, -1, QString());
        return;
    }
    RefreshData(niveau(item), d->noeud.transfertId, d->noeud.etablissementId);
}

// Everything is switched off and emptied first, then filled again from the node. If
// RechercherDetail fails, the error is logged and passed on, and the pane stays empty with both
// actions disabled.
void TfrmVisuEncaissementsTransfert::tvMaitreChange(QTreeWidgetItem* node) {
    ActionTransferer->setEnabled(false);
    ActionImprimer->setEnabled(false);
    lbValeurTotal->clear();
    modele_->clear();
    DBGrilleDetail->setEnabled(false);
    if (!node) return;
    const int niv = niveau(node);
    const auto* d = static_cast<const DonneeNoeud*>(NodeData(node));
    const TNoeudTransfert n = d ? d->noeud : TNoeudTransfert{};
    Currency total;
    std::vector<LigneDetail> lignes;
    try {
        lignes = dm_->RechercherDetail(niv, n, total);
    } catch (const std::exception& e) {
        dmMain()->Log('E', QString::fromUtf8("LEDRIN : Erreur lors de l'accès à une branche de l'arbre des transferts : ") +
                               QString::fromUtf8(e.what()),
                      QString());
        throw;
    }
    if (niv < 2) {
        lbTitreDetail->setText(niv == 0 ? QStringLiteral("Transfert des encaissements")
                                        : QString::fromUtf8("Les transferts de l'établissement ") + n.etablissementId);
        modele_->setHorizontalHeaderLabels({QStringLiteral("Etablissement"), QString::fromUtf8("N° de transfert"), QStringLiteral("Date")});
        for (const LigneDetail& l : lignes)
            modele_->appendRow({new QStandardItem(l.etablissementId), new QStandardItem(QString::number(l.numero)),
                                new QStandardItem(date(l.date))});
        // Comes after the header labels, because clear() leaves the model without columns to hide.
        // At level 1 the title already names the establishment, so its column is shown only under
        // the root.
        DBGrilleDetail->setColumnHidden(0, niv != 0);
    } else {
        lbTitreDetail->setText(n.numero == 0 ? QStringLiteral("Les encaissements en attente de transfert")
                                             : QString::fromUtf8("Les encaissements du transfert n° ") + QString::number(n.numero) +
                                                   QStringLiteral("  du ") + date(n.date));
        modele_->setHorizontalHeaderLabels({QString::fromUtf8("Créance"), QString::fromUtf8("N° encaissement"), QStringLiteral("Date"),
                                            QStringLiteral("Montant"), QString::fromUtf8("N° FQE / FE"), QString::fromUtf8("Référence")});
        // A sheet number of 0 means that there is none to show, and its cell is left empty.
        for (const LigneDetail& l : lignes)
            modele_->appendRow({new QStandardItem(l.numeroCreance), new QStandardItem(QString::number(l.numero)),
                                new QStandardItem(date(l.date)), new QStandardItem(MontantToStr(l.montant)),
                                new QStandardItem(l.numeroFiche == 0 ? QString() : QString::number(l.numeroFiche)),
                                new QStandardItem(l.reference)});
        ActionTransferer->setEnabled(!lignes.empty());
        ActionImprimer->setEnabled(!lignes.empty());
    }
    // Without lines the grid stays disabled and the total blank, rather than showing zero.
    if (!lignes.empty()) {
        DBGrilleDetail->setEnabled(true);
        lbValeurTotal->setText(MontantToStr(total));
    }
}

void TfrmVisuEncaissementsTransfert::ActionTransfererExecute() {
    QTreeWidgetItem* item = tvMaitre->currentItem();
    // The method is public, so it checks again what the enabled state of the action implies. The
    // level test also covers the case of no current item.
    if (niveau(item) != 2 || !ActionTransferer->isEnabled()) return;
    const TNoeudTransfert n = static_cast<const DonneeNoeud*>(NodeData(item))->noeud;
    // Only a transfer that already has a number asks for confirmation; the pending node goes
    // straight to the wizard.
    if (n.numero > 0 && MessageDlgQOR(dmMain()->GetMessageTexte(261), mtConfirmation, mbYesNo, 0) != mrYes) return;
    TfrmAssistTransfertEncaissements::ShowCreateModal(QStringLiteral("Transfert des Encaissements Externes"), n.etablissementId,
                                                      n.numero == 0, n.transfertId, n.numero, n.patronyme);
    // The wizard's result is not looked at: the tree is read again even after a cancel, and `n` is
    // a copy, so it outlives the old items.
    RefreshData(2, n.transfertId, n.etablissementId);
}

void TfrmVisuEncaissementsTransfert::ActionImprimerExecute() {
    QTreeWidgetItem* item = tvMaitre->currentItem();
    if (niveau(item) != 2) return;
    const TNoeudTransfert n = static_cast<const DonneeNoeud*>(NodeData(item))->noeud;
    try {
        // The list is read again from the data module, not taken from the grid, so it can turn out
        // empty although the action was enabled.
        const auto lignes = dm_->LignesListe(n.numero == 0, n.etablissementId, n.transfertId);
        if (lignes.empty()) {
            MessageDlgQOR(dmMain()->GetMessageTexte(356), mtWarning, mbOKOnly, 0);
            return;
        }
        auto etat = CreerListeEncaissements(lignes, n.numero == 0, n.etablissementId, n.patronyme);
        report::ui::preview(*etat, this);
    } catch (const std::exception& e) {
        dmMain()->Log('E', QString::fromUtf8(e.what()), QString());
        MessageDlgQOR(dmMain()->GetMessageTexte(354), mtError, mbOKOnly, 0);
    }
}

void RegisterExternalReceiptsWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionEncaissementsTransfert"), [](const ActionDef& action, TFormMode mode) {
        TfrmModeleArbreVisu::ShowCreate<TfrmVisuEncaissementsTransfert>(action.windowCaption, mode);
        // The opening gives the menus' help page; the window keeps its own.
        if (auto* w = FindChildWindow<TfrmVisuEncaissementsTransfert>()) w->SetHelpContext(10330);
    });
}

}  // namespace qor::ledrin::external
