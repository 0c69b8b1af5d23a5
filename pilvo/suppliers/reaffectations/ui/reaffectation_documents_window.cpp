/*
 * Shows a tree of reaffectation documents with a detail grid that follows the selected node, and
 * prints or reprints the chosen document. The data module dm_ builds the tree content and runs the
 * queries; tvMaitreChange binds the matching query to the grid and decides which action is
 * enabled. Printing detaches the grid, calls the module, then reloads the node or rebuilds the
 * whole tree, which binds the grid again. A node's kind is worked out from its parent and its
 * text, and selection, refresh and printing all rely on that.
 */
#include "pilvo/suppliers/reaffectations/ui/reaffectation_documents_window.h"

#include <QHeaderView>
#include <QMenuBar>
#include <QSignalBlocker>

#include "framework/main_data_module.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::reaffectations {

namespace {

// estEnAttente compares node texts with this, so it must stay equal to the text the data module
// gives the pending node; otherwise that node would be handled as a validation.
const QString kEnAttente = QStringLiteral("en attente");

// The year and the work date come from the session and replace whatever Lire left in those two
// fields.
TEntetePage Entete(TdmMain& dm, const SessionContext& s) {
    TEntetePage e = TEntetePage::Lire(dm.MyConnection(), s.etablissementId);
    e.exercice = s.anneeExercice;
    e.dateTravail = s.dateTravail;
    return e;
}

}  // namespace

TfrmVisuDocreaffMarche::TfrmVisuDocreaffMarche(QWidget* parent) : TfrmModeleArbreVisu(parent) {
    setObjectName(QStringLiteral("frmVisuDocreaffMarche"));
    SetHelpContext(363);
    lbTitreMaitre->setText(QStringLiteral("Réaffectations"));
    const SessionContext session = ContexteSession();
    dm_ = std::make_unique<TdmVisuDocReaffMarche>(*dmMain(), session, Entete(*dmMain(), session));
    // Default preview. SetApercu can replace it, and ActionEditionExecute hands the current one to
    // the module.
    apercu_ = [this](report::Report& r) { report::ui::preview(r, this); };

    ActionEdition = new QAction(QStringLiteral("&Editer..."), this);
    ActionReedition = new QAction(QStringLiteral("&Rééditer"), this);
    connect(ActionEdition, &QAction::triggered, this, guarded([this] {
                if (ActionEdition->isEnabled() && ActionEdition->isVisible()) ActionEditionExecute(false);
            }));
    connect(ActionReedition, &QAction::triggered, this, guarded([this] {
                if (ActionReedition->isEnabled()) ActionEditionExecute(true);
            }));
    pmDetails->addAction(ActionEdition);
    pmDetails->addAction(ActionReedition);
    tvMaitre->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvMaitre, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmDetails->popup(tvMaitre->viewport()->mapToGlobal(at)); });
    // The bar stays hidden and serves as the parent that owns MenuDocuments.
    auto* barre = new QMenuBar(this);
    barre->hide();
    MenuDocuments = barre->addMenu(QStringLiteral("Documents de réaffectation "));
    MenuDocuments->addAction(ActionEdition);
    MenuDocuments->addAction(ActionReedition);
    MenuDocuments->addAction(ActionActualiser);
    lbTotal->hide();
    lbValeurTotal->hide();
    // Comes last because it ends in tvMaitreChange, which needs dm_ and both actions to exist.
    ReconstruireArbre(Cible::Racine);
}

// The queries live in dm_, which is destroyed before the base class part that holds
// dsGrilleDetail, so the grid has to let go of them first.
TfrmVisuDocreaffMarche::~TfrmVisuDocreaffMarche() { dsGrilleDetail->SetDataset(nullptr); }

void TfrmVisuDocreaffMarche::Ouvrir(const QString& caption, TFormMode mode) {
    ShowCreate<TfrmVisuDocreaffMarche>(caption, mode);
    // The constructor does not look at the mode, so it is applied once the window exists.
    if (auto* w = FindChildWindow<TfrmVisuDocreaffMarche>()) w->AppliquerMode();
}

// Visibility depends on the mode and enabling on the selected node, so tvMaitreChange can enable
// the action without making it appear.
void TfrmVisuDocreaffMarche::AppliquerMode() { ActionEdition->setVisible(FormMode() == fmReadWrite); }

QList<QAction*> TfrmVisuDocreaffMarche::ToolBarActions() const {
    QList<QAction*> actions{ActionEdition, ActionReedition};
    actions += TfrmModeleArbreVisu::ToolBarActions();
    return actions;
}

// A null node and the root, which has no parent, both give false.
bool TfrmVisuDocreaffMarche::estEnAttente(QTreeWidgetItem* node) const {
    return node && node->parent() && node->text(0) == kEnAttente;
}

QDateTime TfrmVisuDocreaffMarche::dateDe(QTreeWidgetItem* node) const {
    auto* d = dynamic_cast<TNoeudReaff*>(NodeData(node));
    return d ? d->noeud.DateValidation : QDateTime();
}

// The root is the fallback selection: if the pending node or the requested date is not in the new
// tree, aSelectionner stays on it.
void TfrmVisuDocreaffMarche::ReconstruireArbre(Cible cible, const QDateTime& date) {
    ViderArbre();
    const TArbreReaff arbre = dm_->ConstruireArbre();
    auto* racine = new QTreeWidgetItem(QStringList{arbre.racine});
    QTreeWidgetItem* aSelectionner = racine;
    QTreeWidgetItem* enAttente = nullptr;
    for (const auto& e : arbre.enfants) {
        auto* n = new QTreeWidgetItem(racine, QStringList{e.texte});
        SetNodeData(n, std::make_unique<TNoeudReaff>(e.noeud));
        if (e.enAttente) enAttente = n;
        // Testing against racine keeps the first match if several nodes carry the same date.
        if (cible == Cible::Date && !e.enAttente && aSelectionner == racine && e.noeud.DateValidation == date)
            aSelectionner = n;
    }
    if (cible == Cible::EnAttente && enAttente) aSelectionner = enAttente;
    tvMaitre->addTopLevelItem(racine);
    racine->setExpanded(true);
    {
        // With the tree's signals blocked, changing the current item cannot start a load of its
        // own; the direct call below does it.
        const QSignalBlocker silence(tvMaitre);
        tvMaitre->setCurrentItem(aSelectionner);
    }
    tvMaitreChange(aSelectionner);
}

// The position is read before the rebuild empties the tree. dateDe returns the date by value, so
// it outlives the node it came from.
void TfrmVisuDocreaffMarche::RefreshData() {
    QTreeWidgetItem* n = tvMaitre->currentItem();
    if (!n || !n->parent())
        ReconstruireArbre(Cible::Racine);
    else if (estEnAttente(n))
        ReconstruireArbre(Cible::EnAttente);
    else
        ReconstruireArbre(Cible::Date, dateDe(n));
}

void TfrmVisuDocreaffMarche::presenterColonnes(bool valide, bool global) {
    QHeaderView* h = DBGrilleDetail->horizontalHeader();
    if (global) {
        dsGrilleDetail->SetColumnTitle(0, QStringLiteral("Date de validation"));
        h->setSectionHidden(1, true);
        return;
    }
    const QString titres[] = {QStringLiteral("Numero"), QStringLiteral("Bordereau"), QStringLiteral("Mandat"),
                              QStringLiteral("Date de mandatement"), QStringLiteral("Imputation"), QString(),
                              QStringLiteral("Liquidation"), QStringLiteral("Montant"), QString()};
    const int largeurs[] = {70, 90, 90, 140, 127, 0, 90, 127, 0};
    // An empty title marks a column to hide. For pending documents columns 0, 5 and 8 are hidden;
    // for a validation only 5 and 8, since the number is then shown.
    for (int c = 0; c < 9 && c < dsGrilleDetail->columnCount(); ++c) {
        h->setSectionHidden(c, titres[c].isEmpty() || (c == 0 && !valide));
        if (titres[c].isEmpty()) continue;
        dsGrilleDetail->SetColumnTitle(c, titres[c]);
        h->resizeSection(c, largeurs[c]);
    }
}

void TfrmVisuDocreaffMarche::tvMaitreChange(QTreeWidgetItem* node) {
    if (!node) return;
    DBGrilleDetail->setVisible(false);
    try {
        if (!node->parent()) {
            lbTitreDetail->setText(QStringLiteral("Les réaffectations validées"));
            ActionEdition->setEnabled(false);
            ActionReedition->setEnabled(false);
            dm_->DefinirRequeteGrilleVisuGlobal();
            dsGrilleDetail->SetDataset(&dm_->qrGlobal);
            presenterColonnes(true, true);
        } else if (estEnAttente(node)) {
            lbTitreDetail->setText(QStringLiteral("Les réaffectations ") + node->text(0));
            dm_->DefinirRequeteGrilleVisu(false, QDateTime());
            dsGrilleDetail->SetDataset(&dm_->qrSelectDocReaffEnAttente);
            ActionReedition->setEnabled(false);
            // With no pending row there is nothing to validate, so the action stays disabled.
            ActionEdition->setEnabled(!dm_->qrSelectDocReaffEnAttente.IsEmpty());
            presenterColonnes(false, false);
        } else {
            lbTitreDetail->setText(QStringLiteral("Les réaffectations ") + node->text(0));
            dm_->DefinirRequeteGrilleVisu(true, dateDe(node));
            dsGrilleDetail->SetDataset(&dm_->qrSelectDocReaffValide);
            ActionEdition->setEnabled(false);
            ActionReedition->setEnabled(true);
            presenterColonnes(true, false);
        }
        dsGrilleDetail->Reset();
        DBGrilleDetail->setVisible(true);
        DBGrilleDetail->setEnabled(true);
    } catch (...) {
        // The grid was hidden at the start, so a failed query must show it again. It stays
        // disabled until a later selection loads correctly.
        DBGrilleDetail->setVisible(true);
        DBGrilleDetail->setEnabled(false);
        throw;
    }
}

void TfrmVisuDocreaffMarche::ActionEditionExecute(bool reedition) {
    QTreeWidgetItem* n = tvMaitre->currentItem();
    if (!n || !n->parent()) return;
    const bool enAttente = estEnAttente(n);
    // Printing goes with the pending node and reprinting with a validation. For example, enAttente
    // true with reedition true stops here.
    if (enAttente == reedition) return;
    const QDateTime date = dateDe(n);
    // Unbinds the grid from its query while the module works; both ways out below bind it again
    // through tvMaitreChange.
    dsGrilleDetail->SetDataset(nullptr);
    const TIssueEditionReaff issue = dm_->Editer(enAttente, date, apercu_);
    // These two outcomes keep the tree as it is and only reload the current node.
    if (issue == TIssueEditionReaff::Concurrence || issue == TIssueEditionReaff::Echec) {
        tvMaitreChange(tvMaitre->currentItem());
        return;
    }
    // The old tree is still in place here, so after a first printing the target is the pending
    // node, or the root if that node has gone.
    RefreshData();
}

}  // namespace qor::pilvo::reaffectations
