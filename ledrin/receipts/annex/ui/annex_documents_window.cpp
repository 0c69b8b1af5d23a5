// The annex statements' documents window: the tree, the grids and the print dialog's openers.
#include "ledrin/receipts/annex/ui/annex_documents_window.h"

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/receipts/annex/ui/annex_dialogs.h"
#include "ledrin/receipts/annex/ui/annex_waiting_window.h"

namespace qor::ledrin::annex {

namespace {

// A node: its establishment and kind (1 "En attente", 0 the establishment and "Edité ").
struct TNoeudEtatsAnnexes : TreeNodeData {
    // Empty on the root node, which gets a default-constructed TNoeudEtatsAnnexes; the nodes below
    // it carry the code of their establishment.
    QString etablissementId;
    // Since 0 serves two sorts of node, a node is identified by level and kind together: (1, 0) is
    // an establishment, (2, 1) its "En attente" node and (2, 0) its "Edité " node.
    int genre = 0;
};

// Counts the ancestors: the root gives 0, an establishment 1, its "En attente" and "Edité " nodes
// 2. A null item also gives 0, so it can't be told from the root by the level alone.
int niveau(QTreeWidgetItem* n) {
    int i = 0;
    for (; n && n->parent(); n = n->parent()) ++i;
    return i;
}

}  // namespace

// The data module, the two actions and the grid's model must exist before the closing RefreshData,
// which ends in tvMaitreChange and uses them all.
TfrmVisuEtatsAnnexesDocs::TfrmVisuEtatsAnnexesDocs(QWidget* parent) : TfrmModeleArbreVisu(parent) {
    setObjectName(QStringLiteral("frmVisuEtatsAnnexesDocs"));
    // dmMain() is dereferenced here, so the main data module must be set before the window is
    // built.
    dm_ = std::make_unique<TdmEtatsAnnexesDocs>(*dmMain(), ContexteSession());
    ActionEditer = new QAction(QStringLiteral("&Editer..."), this);
    ActionReEditer = new QAction(QString::fromUtf8("&Rééditer..."), this);
    connect(ActionEditer, &QAction::triggered, this, guarded([this] { ActionEditerExecute(); }));
    connect(ActionReEditer, &QAction::triggered, this, guarded([this] { ActionReEditerExecute(); }));
    modele_ = new QStandardItemModel(this);
    // The view does not own its model; the window does, as the model's parent.
    DBGrilleDetail->setModel(modele_);
    RefreshData();
}

TfrmVisuEtatsAnnexesDocs::~TfrmVisuEtatsAnnexesDocs() = default;

QList<QAction*> TfrmVisuEtatsAnnexesDocs::ToolBarActions() const {
    QList<QAction*> a{ActionEditer, ActionReEditer};
    a += TfrmModeleArbreVisu::ToolBarActions();
    return a;
}

// Reads the establishments and builds the tree anew, ending on the root. The node shown before is
// not kept: a caller that wants it back copies its level, establishment and kind first, then calls
// ChoisirNoeud.
void TfrmVisuEtatsAnnexesDocs::RefreshData() {
    ViderArbre();
    // Declared outside the try, so that a failed read leaves it empty and the loop below adds
    // nothing under the root.
    std::vector<EtablissementArbre> etabs;
    try {
        etabs = dm_->ConstruireArbre();
    } catch (const std::exception& e) {
        // The tree stays with its root only; the user is sent to the log, which holds the cause.
        dmMain()->Log('E', QString::fromUtf8("LEDRIN : Erreur lors du rafraîchissement des données : ") + QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmVisuEtatsAnnexesDocs.RefreshData"));
        MessageDlgQOR(dmMain()->GetMessageTexte(315), mtWarning, mbOKOnly, 0);
    }
    // Created after a failed read too, so the tree has a top-level item for ChoisirNoeud to fall
    // back on.
    auto* racine = new QTreeWidgetItem(tvMaitre, {QStringLiteral("Etats annexes")});
    SetNodeData(racine, std::make_unique<TNoeudEtatsAnnexes>());
    for (const EtablissementArbre& e : etabs) {
        auto* n = new QTreeWidgetItem(racine, {QStringLiteral("Etablissement ") + e.etablissementId});
        auto d = std::make_unique<TNoeudEtatsAnnexes>();
        d->etablissementId = e.etablissementId;
        SetNodeData(n, std::move(d));
        // Added for each establishment, even one without waiting lines, whereas "Edité " depends
        // on e.edite. Looking for (2, establishment, 0) can therefore fail where (2,
        // establishment, 1) succeeds.
        auto* attente = new QTreeWidgetItem(n, {QStringLiteral("En attente")});
        d = std::make_unique<TNoeudEtatsAnnexes>();
        d->etablissementId = e.etablissementId;
        d->genre = 1;
        SetNodeData(attente, std::move(d));
        if (e.edite) {
            auto* edite = new QTreeWidgetItem(n, {QString::fromUtf8("Edité ")});
            d = std::make_unique<TNoeudEtatsAnnexes>();
            d->etablissementId = e.etablissementId;
            SetNodeData(edite, std::move(d));
        }
    }
    racine->setExpanded(true);
    tvMaitre->setCurrentItem(racine);
    // Called directly, so the title, the grid and the actions follow the root without counting on
    // a change notification from the tree.
    tvMaitreChange(racine);
}

// Compares the nodes in tree order and stops at the first with the same level, establishment and
// kind. Level 0 is never compared: asking for the root selects it through the fallback and returns
// false, so false means "the root is shown", not necessarily an error.
bool TfrmVisuEtatsAnnexesDocs::ChoisirNoeud(int niv, const QString& etablissementId, int genre) {
    for (QTreeWidgetItemIterator it(tvMaitre); *it; ++it) {
        // The cast holds because RefreshData gives each node it creates a TNoeudEtatsAnnexes;
        // another data type in this tree would break it.
        const auto* d = static_cast<const TNoeudEtatsAnnexes*>(NodeData(*it));
        if (niv > 0 && d && niveau(*it) == niv && d->etablissementId == etablissementId && d->genre == genre) {
            tvMaitre->setCurrentItem(*it);
            tvMaitreChange(*it);
            return true;
        }
    }
    tvMaitre->setCurrentItem(tvMaitre->topLevelItem(0));
    tvMaitreChange(tvMaitre->topLevelItem(0));
    return false;
}

void TfrmVisuEtatsAnnexesDocs::ActionActualiserExecute() {
    // The tree is read again and the user stays on the node of the same level, establishment and kind.
    QTreeWidgetItem* n = tvMaitre->currentItem();
    // Level, kind and establishment are copied out before RefreshData, which empties the tree; n
    // and d must not be used after it.
    const int niv = niveau(n);
    const auto* d = static_cast<const TNoeudEtatsAnnexes*>(NodeData(n));
    const int genre = d ? d->genre : 0;
    const QString etab = d ? d->etablissementId : QString();
    RefreshData();
    ChoisirNoeud(niv, etab, genre);
}

// The constructor takes no form mode, so the visibility worked out there may be out of date; it is
// settled again when the window is shown.
void TfrmVisuEtatsAnnexesDocs::showEvent(QShowEvent* e) {
    ActionEditer->setVisible(FormMode() == fmReadWrite);
    TfrmModeleArbreVisu::showEvent(e);
}

// Fills the right-hand side for a node. Everything is cleared and both actions are disabled first,
// so a null node leaves an empty detail, and each branch below enables only what its node allows.
void TfrmVisuEtatsAnnexesDocs::tvMaitreChange(QTreeWidgetItem* node) {
    // Clearing the model drops its header labels as well, which is why both branches set them
    // again.
    modele_->clear();
    // "Editer" prints and marks lines: it belongs to read-write mode only.
    ActionEditer->setVisible(FormMode() == fmReadWrite);
    ActionEditer->setEnabled(false);
    ActionReEditer->setEnabled(false);
    lbValeurTotal->clear();
    if (!node) return;
    const int niv = niveau(node);
    const auto* d = static_cast<const TNoeudEtatsAnnexes*>(NodeData(node));
    // Kept for imprimer, which hands it to the print dialog; empty on the root.
    etablissement_ = d ? d->etablissementId : QString();
    const bool attente = d && d->genre == 1;
    Currency total;
    const auto lignes = dm_->DefinirRequeteGrilleVisu(niv, etablissement_, total, attente);
    // The root lists pairs of establishment and liaison account, without amounts: the total stays
    // blank and both actions stay disabled.
    if (niv == 0) {
        lbTitreDetail->setText(QStringLiteral("Etats annexes"));
        modele_->setHorizontalHeaderLabels({QStringLiteral("Etablissement"), QStringLiteral("Compte de liaison")});
        for (const LigneDocument& l : lignes)
            modele_->appendRow({new QStandardItem(l.etablissementId), new QStandardItem(l.compteLiaison)});
        return;
    }
    lbTitreDetail->setText(QString::fromUtf8("Etats annexes de l'établissement n° ") + etablissement_ +
                           (attente ? QString::fromUtf8(" en attente d'édition") : QString::fromUtf8(" édités")));
    modele_->setHorizontalHeaderLabels(
        {QStringLiteral("Compte de liaison"), QString::fromUtf8("Numéro d'encaissement"), QStringLiteral("Montant")});
    for (const LigneDocument& l : lignes)
        modele_->appendRow({new QStandardItem(l.compteLiaison), new QStandardItem(QString::number(l.numeroEncaissement)),
                            new QStandardItem(MontantToStr(l.montant))});
    lbValeurTotal->setText(MontantToStr(total));
    // Only the level 2 nodes enable an action, and only when they have lines. An establishment
    // node (level 1) lists lines with kind 0 but enables neither; a waiting node with one line
    // enables "Editer" in read-write mode, and the same node once emptied does not.
    if (niv == 2 && attente) ActionEditer->setEnabled(FormMode() == fmReadWrite && !lignes.empty());
    if (niv == 2 && !attente) ActionReEditer->setEnabled(!lignes.empty());
}

// Opens the print dialog for the current node, then reads the tree again whatever the dialog's
// outcome, because a print can move lines from "En attente" to "Edité ". After a first print the
// user is back on "En attente", possibly empty, with "Editer" disabled.
void TfrmVisuEtatsAnnexesDocs::imprimer(bool attente) {
    QTreeWidgetItem* n = tvMaitre->currentItem();
    const int niv = niveau(n);
    const auto* d = static_cast<const TNoeudEtatsAnnexes*>(NodeData(n));
    const int genre = d ? d->genre : 0;
    TfrmDetailImpressEtatsAnnexes::ShowCreateModal(
        *dm_, ContexteSession(), attente ? QStringLiteral("Edition des états annexes") : QString::fromUtf8("Réédition des états annexes"),
        etablissement_, attente, this);
    // A copy is needed: RefreshData ends on the root, where tvMaitreChange empties etablissement_.
    // Passing the member to ChoisirNoeud would look for an empty establishment and land on the
    // root.
    const QString etab = etablissement_;
    RefreshData();
    ChoisirNoeud(niv, etab, genre);
}

// The enabled state stands for "a waiting node with lines is current", so a call made from code on
// another node does nothing.
void TfrmVisuEtatsAnnexesDocs::ActionEditerExecute() {
    if (FormMode() != fmReadWrite) return;  // "Editer" shows in read-write mode only
    if (ActionEditer->isEnabled()) imprimer(true);
}

// No form mode is tested, so a read-only user can print a statement again.
void TfrmVisuEtatsAnnexesDocs::ActionReEditerExecute() {
    if (ActionReEditer->isEnabled()) imprimer(false);
}

// Ties each menu action's name to the function that opens its window. It must run before those
// actions are used.
void RegisterAnnexWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionEtatsAnnexes"), [](const ActionDef& action, TFormMode mode) {
        TfrmVisuEtatsAnnexesAttente::ShowCreate(action.windowCaption, mode);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionEtatsAnnexesDocs"), [](const ActionDef& action, TFormMode mode) {
        TfrmModeleArbreVisu::ShowCreate<TfrmVisuEtatsAnnexesDocs>(action.windowCaption, mode);
        // The opening gives the menus' help page; the window keeps its own.
        if (auto* w = FindChildWindow<TfrmVisuEtatsAnnexesDocs>()) w->SetHelpContext(10623);
    });
}

}  // namespace qor::ledrin::annex
