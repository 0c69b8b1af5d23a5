// The refund history window. No SQL here.
#include "ledrin/direct_debits/ui/refund_window.h"
#include "ledrin/direct_debits/ui/due_date_tree.h"

#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/report_heading.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "ledrin/direct_debits/history/refund_history_report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::direct_debits::ui {

using namespace qor::ledrin::direct_debits::history;

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// Makes a grid cell; amounts ask for right alignment so that their digits line up. The model owns
// the item once it is appended.
QStandardItem* cellule(const QString& t, bool droite = false) {
    auto* i = new QStandardItem(t);
    if (droite) i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

}  // namespace

// RefreshData comes last because it goes through tvMaitreChange, which needs dm_, modele_ and
// ActionImprimer. The print action starts disabled and is enabled there according to the selected
// node.
TfrmVisuHistoRemboursement::TfrmVisuHistoRemboursement(QWidget* parent) : TfrmModeleArbreVisu(parent) {
    setObjectName(QStringLiteral("frmVisuHistoRemboursement"));
    SetHelpContext(1092);
    dm_ = std::make_unique<TdmVisuHistoRemboursements>(*dmMain(), ContexteSession());
    lbTitreMaitre->setText(QStringLiteral("Remboursements"));
    modele_ = new QStandardItemModel(this);
    DBGrilleDetail->setModel(modele_);
    ActionImprimer = new QAction(QStringLiteral("&Imprimer"), this);
    ActionImprimer->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    ActionImprimer->setEnabled(false);
    connect(ActionImprimer, &QAction::triggered, this, guarded([this] { ActionImprimerExecute(); }));
    // With this policy the tree's context menu is made of the actions added to it. The same action
    // is also added to the window, so that Ctrl+P works outside the tree.
    tvMaitre->setContextMenuPolicy(Qt::ActionsContextMenu);
    tvMaitre->addAction(ActionImprimer);
    addAction(ActionImprimer);
    RefreshData();
}

QList<QAction*> TfrmVisuHistoRemboursement::ToolBarActions() const {
    QList<QAction*> a{ActionImprimer};
    a << TfrmModeleArbreVisu::ToolBarActions();
    return a;
}

// Prints the selected node: level 2 for one date of an establishment, recognised by its valid
// reglement, level 1 for the whole establishment. The root has no establishment code and prints
// nothing. The rows come from dm_->Imprimer, not from the grid.
void TfrmVisuHistoRemboursement::ActionImprimerExecute() {
    const TNoeudRembst* n = noeud(tvMaitre->currentItem());
    if (!n || n->etablissement.isEmpty()) return;
    const int niveau = n->reglement.isValid() ? 2 : 1;
    const TEntetePage entete = TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId);
    auto r = CreerEtatRemboursements(entete, n->etablissement, n->nom, dm_->Imprimer(n->etablissement, niveau, n->reglement));
    if (apercu)
        apercu(*r);
    else
        report::ui::preview(*r, this);
}

TfrmVisuHistoRemboursement::~TfrmVisuHistoRemboursement() = default;

const TNoeudRembst* TfrmVisuHistoRemboursement::noeud(QTreeWidgetItem* item) const {
    return NoeudEcheance<TNoeudRembst>(*this, item);
}

// Rebuilds the tree and tries to return to the node that was selected.
void TfrmVisuHistoRemboursement::RefreshData() {
    const TNoeudRembst* avant = noeud(tvMaitre->currentItem());
    // Copied by value before ViderArbre, because the pointer refers to the tree about to be
    // emptied. Without a selection, a blank node is passed instead.
    const TNoeudRembst ancien = avant ? *avant : TNoeudRembst{};
    ViderArbre();
    QTreeWidgetItem* choisi = RemplirArbreEcheances<TNoeudRembst>(
        *this, QStringLiteral("Remboursements"), dm_->ConstruireArbre(), [](const TNoeudRembst& n) { return n.reglement.toString(QStringLiteral("dd/MM/yyyy")); }, ancien);
    tvMaitre->setCurrentItem(choisi);
    // Called directly so that the grid and the total are refilled from the new data, whether or
    // not the tree signals a change of item.
    tvMaitreChange(choisi);
}

void TfrmVisuHistoRemboursement::ActionActualiserExecute() {
    try {
        // Must precede RefreshData, which would otherwise read the tree again from the earlier
        // snapshot.
        dmMain()->RafraichirInstantane();
        RefreshData();
    } catch (const std::exception& e) {
        // The window stays open on what it showed.
        dmMain()->Log('E', L("LEDR : Erreur lors du rafraichissement de la grille visue ") + QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmVisuHistoRemboursement.RefreshDataVisue"));
    }
}

// To be called once the model has its columns: modele_->clear() removes them, and their widths are
// lost with them, so each filling sets them again.
void TfrmVisuHistoRemboursement::largeurs(const QList<int>& l) {
    for (int c = 0; c < l.size(); ++c) DBGrilleDetail->setColumnWidth(c, l.at(c));
}

// Selects a node from code with the same effect on the grid as a choice in the tree. When no item
// matches, it returns false and leaves the selection unchanged.
bool TfrmVisuHistoRemboursement::ChoisirNoeud(const QString& etablissement, const QString& texte) {
    QTreeWidgetItem* item = ItemEcheance<TNoeudRembst>(*this, etablissement, texte);
    if (!item) return false;
    tvMaitre->setCurrentItem(item);
    tvMaitreChange(item);
    return true;
}

QString TfrmVisuHistoRemboursement::Cellule(int ligne, int colonne) const {
    const QStandardItem* i = modele_->item(ligne, colonne);
    // item() is null for a position outside the grid or never filled, which reads as an empty
    // text.
    return i ? i->text() : QString();
}

// Shows the detail of a node. The grid and the total are cleared before the node is tested, so an
// item without a node leaves them empty.
void TfrmVisuHistoRemboursement::tvMaitreChange(QTreeWidgetItem* item) {
    modele_->clear();
    lbValeurTotal->clear();
    const TNoeudRembst* n = noeud(item);
    if (ActionImprimer) ActionImprimer->setEnabled(n && !n->etablissement.isEmpty());
    if (!n) return;
    // Level 0 is the root, without an establishment code; level 1 is an establishment; level 2 is
    // one of its dates. A node with a code but an invalid reglement therefore gives 1.
    const int niveau = n->etablissement.isEmpty() ? 0 : n->reglement.isValid() ? 2 : 1;
    Currency total;
    // total is filled by this call along with the rows, and shown at the end for the three levels
    // alike.
    const auto lignes = dm_->RemplirGrille(n->etablissement, niveau, n->reglement, total);
    if (niveau == 2) {
        lbTitreDetail->setText(L("Remboursements de l'établissement ") + n->etablissement + QStringLiteral(" - ") + n->nom +
                               L(" échéance du ") + n->reglement.toString(QStringLiteral("dd/MM/yyyy")));
        modele_->setHorizontalHeaderLabels({L("Débiteur"), QStringLiteral("Montant")});
        for (const auto& l : lignes) modele_->appendRow({cellule(l.debiteur), cellule(MontantToStr(l.montant), true)});
        largeurs({350, 135});
    } else {
        lbTitreDetail->setText(niveau == 0 ? QStringLiteral("Remboursements")
                                           : L("Remboursements de l'établissement ") + n->etablissement + QStringLiteral(" - ") + n->nom);
        QStringList titres;
        // The establishment column exists only at level 0. The titles here, the cells below and
        // the widths must agree: three columns (80, 135, 135) at level 0, two (135, 135) at level
        // 1.
        if (niveau == 0) titres << QStringLiteral("Etablissement");
        titres << L("Echéance") << QStringLiteral("Total des remboursements");
        modele_->setHorizontalHeaderLabels(titres);
        for (const auto& l : lignes) {
            QList<QStandardItem*> r;
            if (niveau == 0) r << cellule(l.etablissement);
            r << cellule(l.reglement.toString(QStringLiteral("dd/MM/yyyy"))) << cellule(MontantToStr(l.montant), true);
            modele_->appendRow(r);
        }
        largeurs(niveau == 0 ? QList<int>{80, 135, 135} : QList<int>{135, 135});
    }
    lbValeurTotal->setText(MontantToStr(total));
    // An empty grid is disabled, and enabled again as soon as a node brings rows.
    DBGrilleDetail->setEnabled(modele_->rowCount() > 0);
}

}  // namespace qor::ledrin::direct_debits::ui
