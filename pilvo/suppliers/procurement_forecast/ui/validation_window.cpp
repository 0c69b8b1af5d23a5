/*
 * Shows the forecast versions as a tree and the content of the selected node in a grid.
 * RafraichirArbre rebuilds the tree through ConstruireArbre, restores the selection and calls
 * tvMaitreChange, which picks the query, the titles and the state of the two actions. Nodes are
 * told apart by their place, their IdVersion and their caption, so these must stay in step between
 * the methods. The grid reads datasets owned by dm_, which are detached before they are redefined.
 * Validating and printing work on the current node and reload the tree afterwards.
 */
#include "pilvo/suppliers/procurement_forecast/ui/validation_window.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMenuBar>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "pilvo/suppliers/procurement_forecast/forecast_statements.h"
#include "pilvo/suppliers/procurement_forecast/ui/nomenclature_window.h"
#include "pilvo/suppliers/procurement_forecast/ui/procurement_windows.h"
#include "pilvo/suppliers/procurement_forecast/ui/statements_dialog.h"

namespace qor::pilvo::procurement_forecast {

// The caption doubles as a key: tvMaitreChange, ActionValiderExecute and ActionImprimerExecute
// recognise the version in preparation by comparing the node's text with it, so the node must
// carry exactly this text.
const QString TfrmVisuValidationEPCP::kPreparation = QStringLiteral("En préparation");

namespace {

// Tells whether the opening may go on: false when the user declines, true otherwise, also when
// there is no host or no matching window. The entry and documents windows share one class, so the
// title tells them apart.
bool fermer(const QString& caption, const QString& question) {
    ChildWindowHost* host = CurrentChildWindowHost();
    if (!host) return true;
    for (QWidget* w : host->ChildWindows()) {
        auto* f = dynamic_cast<TfrmVisuNomenclatureMarche*>(w);
        if (!f || f->windowTitle() != caption) continue;
        if (MessageDlgQOR(question, mtWarning, mbYesNo, 0) != mrYes) return false;
        f->close();
        return true;
    }
    return true;
}

QString dateCourte(const QDate& d) { return TexteDateExercice(d); }

}  // namespace

TfrmVisuValidationEPCP::TfrmVisuValidationEPCP(QWidget* parent) : TfrmModeleArbreVisu(parent) {
    setObjectName(QStringLiteral("frmVisuValidationEPCP"));
    SetHelpContext(287);
    lbTitreMaitre->setText(QStringLiteral("Versions E.P.A."));
    lbTitreDetail->setText(QStringLiteral("Détail version"));
    ActionImprimer = new QAction(QStringLiteral("&Imprimer"), this);
    ActionImprimer->setObjectName(QStringLiteral("ActionImprimer"));
    ActionImprimer->setToolTip(QStringLiteral("Imprimer la commande publique"));
    ActionImprimer->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    ActionValider = new QAction(QStringLiteral("&Valider"), this);
    ActionValider->setObjectName(QStringLiteral("ActionValider"));
    ActionValider->setToolTip(QStringLiteral("Validation de la commande publique"));
    tvMaitre->addAction(ActionImprimer);
    tvMaitre->addAction(ActionValider);
    if (QMenuBar* barre = findChild<QMenuBar*>()) {
        QMenu* m = barre->addMenu(QStringLiteral("Validation E.P.A.."));
        m->addAction(ActionImprimer);
        m->addAction(ActionValider);
    }
    connect(ActionImprimer, &QAction::triggered, this, guarded([this] { ActionImprimerExecute(); }));
    connect(ActionValider, &QAction::triggered, this, guarded([this] { ActionValiderExecute(); }));
    lbTotal->hide();
    lbValeurTotal->hide();
    dm_ = std::make_unique<TdmValidationEpcp>(*dmMain(), ContexteSession());
    // Marks this window as counted by OuvertureFenetreEPCP. closeEvent clears it when it gives the
    // count back, so that the destructor does not do so a second time.
    compte_ = true;
    OuvertureFenetreEPCP();
}

TfrmVisuValidationEPCP::~TfrmVisuValidationEPCP() {
    // dm_ is destroyed right after this body, while the grid source belongs to the base class and
    // lives longer, so the source must let go of dm_'s query first.
    dsGrilleDetail->SetDataset(nullptr);
    if (compte_) FermetureFenetreEPCP();
}

void TfrmVisuValidationEPCP::closeEvent(QCloseEvent* e) {
    TfrmModeleArbreVisu::closeEvent(e);
    // The base class may refuse the event, and a window that stays open must remain counted.
    if (e->isAccepted() && compte_) {
        compte_ = false;
        FermetureFenetreEPCP();
    }
}

// The two windows are asked about in turn, and a refusal stops the opening. If the user closes the
// entry window but keeps the documents window, the first one stays closed.
void TfrmVisuValidationEPCP::ShowCreate(const QString& caption, TFormMode mode) {
    if (NbSaisiesEPCP > 0 &&
        !fermer(TfrmVisuNomenclatureMarche::kSaisie,
                QStringLiteral("La validation de la commande publique est impossible lorsque la fenêtre de saisie de la "
                               "commande publique est ouverte.\rVoulez-vous fermer la fenêtre de saisie de la commande "
                               "publique ?")))
        return;
    if (NbDocumentsEPCP > 0 &&
        !fermer(TfrmVisuNomenclatureMarche::kDocuments,
                QStringLiteral("La validation de la commande publique est impossible lorsque la fenêtre de documents de "
                               "la commande publique est ouverte.\rVoulez-vous fermer la fenêtre de documents de la "
                               "commande publique ?")))
        return;
    TfrmModeleArbreVisu::ShowCreate<TfrmVisuValidationEPCP>(caption, mode);
    if (auto* w = FindChildWindow<TfrmVisuValidationEPCP>()) {
        w->ActionValider->setVisible(w->FormMode() == fmReadWrite);
        // Fills a tree that has no item yet; a window that was already open keeps its nodes and
        // its selection.
        if (w->tvMaitre->topLevelItemCount() == 0) w->RafraichirArbre(-2, -2);
    }
}

QList<QAction*> TfrmVisuValidationEPCP::ToolBarActions() const {
    QList<QAction*> l{ActionImprimer, ActionValider};
    l += TfrmModeleArbreVisu::ToolBarActions();
    return l;
}

TNoeudValidationEPCP* TfrmVisuValidationEPCP::Noeud(QTreeWidgetItem* node) const {
    return node ? dynamic_cast<TNoeudValidationEPCP*>(NodeData(node)) : nullptr;
}

// The root's children are added in a fixed order: preparation at index 0, current at 1, history at
// 2. RafraichirArbre relies on it when it fetches child(2). The first two exist even without a
// version behind them, with IdVersion -1.
void TfrmVisuValidationEPCP::ConstruireArbre() {
    const std::vector<TVersionEpcp> versions = dm_->ConstruireArbre();
    const QDateTime maintenant = QDateTime::currentDateTime();
    const QSignalBlocker b(tvMaitre);
    auto* racine = new QTreeWidgetItem(tvMaitre, {QStringLiteral("Versions E.P.A.")});
    auto* prep = new QTreeWidgetItem(racine, {kPreparation});
    // Placeholder data, replaced below by the first version in state P; the loop then stops, so a
    // second one would be passed over.
    SetNodeData(prep, std::make_unique<TNoeudValidationEPCP>(-1, -1, maintenant));
    for (const TVersionEpcp& v : versions)
        if (v.etat == QLatin1String("P")) {
            SetNodeData(prep, std::make_unique<TNoeudValidationEPCP>(v.id, 0, maintenant));
            break;
        }
    auto* courante = new QTreeWidgetItem(racine, {QStringLiteral("En cours")});
    SetNodeData(courante, std::make_unique<TNoeudValidationEPCP>(-1, -1, maintenant));
    for (const TVersionEpcp& v : versions)
        if (v.etat == QLatin1String("V")) {
            courante->setText(0, QStringLiteral("En cours (n° %1 du %2 )").arg(v.numero).arg(dateCourte(v.dateValidation)));
            SetNodeData(courante, std::make_unique<TNoeudValidationEPCP>(v.id, v.numero, QDateTime(v.dateValidation, QTime())));
            break;
        }
    auto* historique = new QTreeWidgetItem(racine, {QStringLiteral("Historique")});
    SetNodeData(historique, std::make_unique<TNoeudValidationEPCP>(-2, -1, maintenant));
    for (const TVersionEpcp& v : versions)
        if (v.etat == QLatin1String("A")) {
            auto* n = new QTreeWidgetItem(historique,
                                          {QStringLiteral("n° %1 du %2").arg(v.numero).arg(dateCourte(v.dateValidation))});
            SetNodeData(n, std::make_unique<TNoeudValidationEPCP>(v.id, v.numero, QDateTime(v.dateValidation, QTime())));
        }
}

// niveau tells where to look for the version: 0 or -2 the root, 1 the root's children, 2 the
// archived versions. With another level, or an id not found in that branch, the tree is rebuilt
// but no node is selected here.
void TfrmVisuValidationEPCP::RafraichirArbre(std::int64_t version, int niveau) {
    ViderArbre();
    ConstruireArbre();
    QTreeWidgetItem* racine = tvMaitre->topLevelItem(0);
    if (!racine) return;
    if (niveau == -2 || niveau == 0) {
        tvMaitre->expandAll();
        tvMaitre->setCurrentItem(racine);
        // Called directly, so that the grid is loaded whether or not setCurrentItem led to a
        // signal.
        tvMaitreChange(racine);
        ActionValider->setEnabled(false);
        ActionImprimer->setEnabled(false);
        return;
    }
    if (niveau != 1 && niveau != 2) return;
    QTreeWidgetItem* historique = racine->child(2);
    if (version == -2) {
        historique->setExpanded(true);
        tvMaitre->setCurrentItem(historique);
        tvMaitreChange(historique);
        return;
    }
    // After version 12 has been validated, the search still runs at level 1 with id 12 and stops
    // on the current node if that node now carries the id.
    QTreeWidgetItem* parent = niveau == 1 ? racine : historique;
    for (int i = 0; i < parent->childCount(); ++i) {
        TNoeudValidationEPCP* n = Noeud(parent->child(i));
        if (n && n->IdVersion == version) {
            parent->setExpanded(true);
            tvMaitre->setCurrentItem(parent->child(i));
            tvMaitreChange(parent->child(i));
            return;
        }
    }
}

// The query is changed while the grid is detached from it. Titles, hidden sections and widths
// follow the attachment, since they address the dataset's columns by position; a new column order
// in the query has to be carried over to the indexes here.
void TfrmVisuValidationEPCP::grilleVersion(std::int64_t id, const QString& mode) {
    dsGrilleDetail->SetDataset(nullptr);
    dm_->DefinirRequeteGrilleVisu(id, mode);
    dm_->qrGrilleVisu.SetDisplayHandler(QStringLiteral("SEUIL_EPCP"),
                                        [](const db::Field& f) { return MontantToStr(f.AsCurrency()); });
    dm_->qrGrilleVisu.SetDisplayHandler(QStringLiteral("RUBRIQUE"), [](const db::Field& f) {
        return f.IsNull() ? QStringLiteral(" ") : f.AsString();
    });
    dsGrilleDetail->SetDataset(&dm_->qrGrilleVisu);
    static const char* const titres[] = {"Catégorie", "Rubrique", "", "Procédure", "Prévisionnel"};
    for (int c = 0; c < 5; ++c) dsGrilleDetail->SetColumnTitle(c, QString::fromUtf8(titres[c]));
    QHeaderView* h = DBGrilleDetail->horizontalHeader();
    h->setSectionHidden(2, true);
    h->resizeSection(0, 100);
    h->resizeSection(3, 127);
    h->resizeSection(4, 127);
    SetColumnToResize(1);
    RedimensionnerColonne();
}

// The order of the tests matters: the root is recognised by having no parent, since
// ConstruireArbre gives it no data, then the history node by its id -2. What remains is a version,
// or its placeholder with id -1, and the caption decides.
void TfrmVisuValidationEPCP::tvMaitreChange(QTreeWidgetItem* node) {
    if (!node) return;
    const bool ecriture = FormMode() == fmReadWrite;
    try {
        if (!node->parent()) {
            ActionImprimer->setVisible(true);
            ActionValider->setVisible(ecriture);
            ActionImprimer->setEnabled(false);
            ActionValider->setEnabled(false);
            lbTitreDetail->setText(QStringLiteral("Les versions E.P.A."));
            dsGrilleDetail->SetDataset(nullptr);
            dm_->DefinirVersions();
            dsGrilleDetail->SetDataset(&dm_->qrVersions);
            DBGrilleDetail->horizontalHeader()->setSectionHidden(0, true);
            dsGrilleDetail->SetColumnTitle(1, QStringLiteral("Etat "));
            dsGrilleDetail->SetColumnTitle(2, QStringLiteral("Version"));
            dsGrilleDetail->SetColumnTitle(3, QStringLiteral("Date"));
            return;
        }
        TNoeudValidationEPCP* n = Noeud(node);
        if (!n) return;
        if (n->IdVersion == -2) {
            ActionImprimer->setVisible(false);
            ActionValider->setVisible(false);
            lbTitreDetail->setText(QStringLiteral("Les versions historisées "));
            dsGrilleDetail->SetDataset(nullptr);
            dm_->DefinirVersionsHistorisees();
            dsGrilleDetail->SetDataset(&dm_->qrVersionsHistorisees);
            DBGrilleDetail->horizontalHeader()->setSectionHidden(0, true);
            dsGrilleDetail->SetColumnTitle(1, QStringLiteral("Version"));
            dsGrilleDetail->SetColumnTitle(2, QStringLiteral("Date de validation"));
            return;
        }
        ActionImprimer->setVisible(true);
        if (node->text(0) == kPreparation) {
            lbTitreDetail->setText(QStringLiteral("Version en préparation"));
            grilleVersion(n->IdVersion, QStringLiteral("T"));
            const bool vide = dm_->qrGrilleVisu.IsEmpty();
            ActionImprimer->setEnabled(!vide);
            ActionValider->setVisible(ecriture);
            ActionValider->setEnabled(ecriture && !vide);
        } else {
            QString titre = QStringLiteral("Prévisions ") + node->text(0);
            // Position 9 is the opening parenthesis after "En cours ". The bare placeholder has 8
            // characters, so mid gives nothing and the title stays "Version en cours ".
            if (node->text(0).startsWith(QStringLiteral("En cours")))
                titre = QStringLiteral("Version en cours ") + node->text(0).mid(9, 20);
            lbTitreDetail->setText(titre);
            grilleVersion(n->IdVersion, QStringLiteral(" "));
            ActionImprimer->setEnabled(!dm_->qrGrilleVisu.IsEmpty());
            ActionValider->setEnabled(false);
            ActionValider->setVisible(false);
        }
    } catch (const std::exception&) {
        // A failed load stops here and disables the grid, so RafraichirArbre, which calls this
        // method directly, is not interrupted.
        DBGrilleDetail->setEnabled(false);
    }
}

void TfrmVisuValidationEPCP::ActionDoActualiser() {
    QTreeWidgetItem* n = tvMaitre->currentItem();
    if (!n || !n->parent()) {
        RafraichirArbre(-2, 0);
        return;
    }
    // A child of the root gives level 1, an archived version level 2. Level and id are taken
    // before RafraichirArbre empties the tree, after which n and d must not be used.
    const int niveau = n->parent()->parent() ? 2 : 1;
    TNoeudValidationEPCP* d = Noeud(n);
    RafraichirArbre(d ? d->IdVersion : -2, niveau);
}

void TfrmVisuValidationEPCP::ActionValiderExecute() {
    QTreeWidgetItem* node = tvMaitre->currentItem();
    TNoeudValidationEPCP* n = Noeud(node);
    if (!n || !node || node->text(0) != kPreparation) return;
    // The lines are read from the query the grid displays, which moves its cursor; the First()
    // further down brings it back to the top. One line at zero is enough to raise the question.
    db::Query& q = dm_->qrGrilleVisu;
    bool zero = false;
    if (q.Active())
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName(QStringLiteral("SEUIL_EPCP")).AsCurrency() == Currency()) zero = true;
    if (zero && MessageDlgQOR(QStringLiteral("Des nomenclatures de marché ont un prévisionnel à zéro. Vous pouvez les "
                                             "modifier avant de valider la nouvelle version. Voulez-vous poursuivre la "
                                             "validation ?"),
                              mtWarning, mbYesNo, 0) != mrYes)
        return;
    if (q.Active()) q.First();
    if (MessageDlgQOR(QStringLiteral("Confirmez-vous la validation de l'EPA ?"), mtConfirmation, mbYesNoCancel, 0) != mrYes)
        return;
    // n belongs to the tree, so its id is used before the reload below rebuilds the nodes.
    const ResultatValidation r = dm_->ValiderVersion(n->IdVersion);
    if (r.issue == IssueValidation::Validee) {
        ActionDoActualiser();
        RafraichirMenusPrincipaux();
        AppliquerParamEtablissement();
        return;
    }
    if (r.delaiDepasse) dmMain()->GetMessage(240);
    MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
    RafraichirArbre(-2, 0);
}

void TfrmVisuValidationEPCP::ActionImprimerExecute() {
    QTreeWidgetItem* node = tvMaitre->currentItem();
    TNoeudValidationEPCP* n = Noeud(node);
    if (!n || !node) return;
    // These letters are not the states tested in ConstruireArbre: here T is the version in
    // preparation and P the current one, whereas there P is preparation. Archived versions print
    // as A, with their caption as label.
    QString type = QStringLiteral("A"), libelle = node->text(0);
    if (node->text(0) == kPreparation) {
        type = QStringLiteral("T");
        libelle = QStringLiteral(" ");
    } else if (node->text(0).startsWith(QStringLiteral("En cours"))) {
        type = QStringLiteral("P");
        libelle = QStringLiteral(" ");
    }
    TdmEditionCommandePublique edition(*dmMain(), ContexteSession());
    auto etat = edition.InitialiseEtatPrev(dm_->DefinirRequeteEdition(type), type, libelle, n->IdVersion, 0, 0,
                                           TEntetePage::Courant());
    ApercuEtat(*etat, nullptr, this);
    ActionDoActualiser();
}

}  // namespace qor::pilvo::procurement_forecast
