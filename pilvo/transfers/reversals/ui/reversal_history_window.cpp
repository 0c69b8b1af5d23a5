/*
 * Shows the past reversal receptions as a tree with a detail grid beside it, and previews a
 * reception's documents again. ConstruireArbre reads the receptions, hangs a level and a set of
 * values on every node, and ends by handling the selection itself, which loads the grid. From
 * there the node's level picks the query, the title and the column layout, and decides whether
 * reprinting can be enabled. The grid borrows its dataset from the window's data module, so it is
 * detached before a rebuild, before a new query and before the module goes.
 */
#include "pilvo/transfers/reversals/ui/reversal_history_window.h"

#include <QHeaderView>
#include <QMenuBar>
#include <QSignalBlocker>

#include "framework/main_data_module.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "pilvo/transfers/reversals/reversal_reception.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::reversals {

namespace {

const QString kRacine = QStringLiteral("Les réceptions d'extourne");
const QString kMandats = QStringLiteral("Mandats");
const QString kOrdres = QStringLiteral("Ordres de recette");

}  // namespace

// Takes the application's main module and session; the other constructor lets a caller supply
// both. The module is kept by reference and must outlive the window, whereas the context is
// copied.
TfrmVisuHistoExtourne::TfrmVisuHistoExtourne(QWidget* parent)
    : TfrmVisuHistoExtourne(*dmMain(), ContexteSession(), parent) {}

TfrmVisuHistoExtourne::TfrmVisuHistoExtourne(TdmMain& dm, const SessionContext& contexte, QWidget* parent)
    : TfrmModeleArbreVisu(parent), main_(dm), contexte_(contexte),
      dm_(std::make_unique<TdmHistoExtourne>(dm, contexte)) {
    initialiser();
}

void TfrmVisuHistoExtourne::initialiser() {
    setObjectName(QStringLiteral("frmVisuHistoExtourne"));
    setWindowTitle(QStringLiteral("Historiques d'extourne"));
    SetHelpContext(545);
    lbTitreMaitre->setText(QStringLiteral("Réceptions d'extourne"));
    // The preview dialog is the default output. SetApercu can still replace it, since the function
    // is called at printing time.
    apercu_ = [this](report::Report& r) { report::ui::preview(r, this); };

    ActionReEditionE = new QAction(QStringLiteral("&Rééditer ..."), this);
    ActionReEditionE->setObjectName(QStringLiteral("ActionReEditionE"));
    ActionReEditionE->setToolTip(QStringLiteral("Rééditer"));
    ActionReEditionE->setStatusTip(QStringLiteral("Rééditer les mandats et les ordres de recette sélectionnés"));
    ActionActualiser->setStatusTip(QStringLiteral("Actualiser les informations concernant les extournes"));
    connect(ActionReEditionE, &QAction::triggered, this, guarded([this] {
                if (ActionReEditionE->isEnabled()) ActionReEditionEExecute();
            }));
    // The tree's pop-up holds the window's two actions.
    tvMaitre->insertAction(ActionActualiser, ActionReEditionE);
    auto* barre = new QMenuBar(this);
    barre->hide();
    MenuHistoriques = barre->addMenu(QStringLiteral("&Historiques d'extourne"));
    MenuHistoriques->addAction(ActionReEditionE);
    MenuHistoriques->addAction(ActionActualiser);
    DBGrilleDetail->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    lbTotal->hide();
    lbValeurTotal->hide();
    // Comes last because it fills the grid and sets the state of ActionReEditionE, which must both
    // be ready by then.
    ConstruireArbre();
}

TfrmVisuHistoExtourne::~TfrmVisuHistoExtourne() {
    // The dataset comes from dm_, a member destroyed before the base class part, so the grid must
    // let go of it here.
    dsGrilleDetail->SetDataset(nullptr);
}

void TfrmVisuHistoExtourne::Ouvrir(const QString& caption, TFormMode mode) {
    ShowCreate<TfrmVisuHistoExtourne>(caption.isEmpty() ? QStringLiteral("Historiques d'extourne") : caption, mode);
}

QList<QAction*> TfrmVisuHistoExtourne::ToolBarActions() const {
    QList<QAction*> actions{ActionReEditionE};
    actions += TfrmModeleArbreVisu::ToolBarActions();
    return actions;
}

TNoeudHistoExtourne* TfrmVisuHistoExtourne::Noeud(QTreeWidgetItem* node) const {
    return dynamic_cast<TNoeudHistoExtourne*>(NodeData(node));
}

void TfrmVisuHistoExtourne::ConstruireArbre(TNoeudHistoExtourne::TNiveau niveau, std::int64_t receptionId) {
    dsGrilleDetail->SetDataset(nullptr);
    ViderArbre();
    const std::vector<TReceptionHisto> receptions = dm_->ConstruireArbre();
    auto* racine = new QTreeWidgetItem(QStringList{kRacine});
    SetNodeData(racine, std::make_unique<TNoeudHistoExtourne>(TNoeudHistoExtourne::Racine, TNoeudExtourne{}));
    QTreeWidgetItem* choisi = racine;
    // Keeps the first node that matches both level and reception. It reads the node's data without
    // a null test, so SetNodeData has to come before it. A refresh on the Mandats node of
    // reception 12 selects that node again; if the reception no longer has one, nothing matches
    // and the root stays selected.
    const auto retenir = [&](QTreeWidgetItem* n, TNoeudHistoExtourne::TNiveau sonNiveau) {
        if (choisi == racine && niveau == sonNiveau && receptionId != 0 && receptionId == Noeud(n)->valeurs.receptionId)
            choisi = n;
    };
    for (const TReceptionHisto& r : receptions) {
        auto* n = new QTreeWidgetItem(racine, QStringList{r.texte});
        SetNodeData(n, std::make_unique<TNoeudHistoExtourne>(TNoeudHistoExtourne::Reception, r.noeud));
        retenir(n, TNoeudHistoExtourne::Reception);
        if (r.mandats) {
            auto* m = new QTreeWidgetItem(n, QStringList{kMandats});
            SetNodeData(m, std::make_unique<TNoeudHistoExtourne>(TNoeudHistoExtourne::Mandats, r.noeud));
            retenir(m, TNoeudHistoExtourne::Mandats);
        }
        if (r.ordres) {
            auto* o = new QTreeWidgetItem(n, QStringList{kOrdres});
            SetNodeData(o, std::make_unique<TNoeudHistoExtourne>(TNoeudHistoExtourne::Ordres, r.noeud));
            retenir(o, TNoeudHistoExtourne::Ordres);
        }
    }
    tvMaitre->addTopLevelItem(racine);
    racine->setExpanded(true);
    // Opens the reception above a selected Mandats or Ordres node, which would otherwise sit in a
    // collapsed branch.
    if (choisi->parent()) choisi->parent()->setExpanded(true);
    {
        // The selection is set silently and then handled by the direct call, so the grid is loaded
        // once whether or not the tree would have signalled a change.
        const QSignalBlocker silence(tvMaitre);
        tvMaitre->setCurrentItem(choisi);
    }
    tvMaitreChange(choisi);
}

// Level and reception id go by value, which matters because the rebuild clears the nodes they come
// from.
void TfrmVisuHistoExtourne::RefreshData() {
    const TNoeudHistoExtourne* n = Noeud(tvMaitre->currentItem());
    if (!n || n->niveau == TNoeudHistoExtourne::Racine)
        ConstruireArbre();
    else
        ConstruireArbre(n->niveau, n->valeurs.receptionId);
}

void TfrmVisuHistoExtourne::presenter(TGenreHistoExtourne genre) {
    QHeaderView* h = DBGrilleDetail->horizontalHeader();
    const int colonnes = dsGrilleDetail->columnCount();
    // Sections hidden for a previous kind are shown again first, since the mandate and order
    // layouts hide columns 3 to 5 and the reception layouts do not.
    for (int c = 0; c < colonnes; ++c) h->setSectionHidden(c, false);
    h->setSectionHidden(0, true);
    dsGrilleDetail->SetColumnTitle(0, QStringLiteral("Reception_Id"));
    if (genre == ghReceptions || genre == ghReceptionsNumero) {
        dsGrilleDetail->SetColumnTitle(1, QStringLiteral("Numéro"));
        dsGrilleDetail->SetColumnTitle(2, QStringLiteral("Date"));
    } else {
        const bool mandats = genre == ghMandats;
        dsGrilleDetail->SetColumnTitle(1, mandats ? QStringLiteral("Mandat") : QStringLiteral("Ordre"));
        dsGrilleDetail->SetColumnTitle(2, QStringLiteral("Imputation"));
        dsGrilleDetail->SetColumnTitle(6, mandats ? QStringLiteral("Fournisseur") : QStringLiteral("Débiteur"));
        dsGrilleDetail->SetColumnTitle(7, mandats ? QStringLiteral("Référence Mandat") : QStringLiteral("Référence Ordre"));
        for (int c = 3; c <= 5; ++c) h->setSectionHidden(c, true);
        h->resizeSection(2, 150);
    }
    SetColumnToResize(TdmHistoExtourne::ColonneLibre(genre));
    RedimensionnerColonne();
}

void TfrmVisuHistoExtourne::tvMaitreChange(QTreeWidgetItem* node) {
    const TNoeudHistoExtourne* n = Noeud(node);
    if (!n) return;
    TGenreHistoExtourne genre = ghReceptions;
    QString titre;
    switch (n->niveau) {
        case TNoeudHistoExtourne::Racine:
            titre = kRacine;
            break;
        case TNoeudHistoExtourne::Reception:
            titre = QStringLiteral("Réception d'extourne ") + node->text(0);
            genre = ghReceptionsNumero;
            break;
        case TNoeudHistoExtourne::Mandats:
            // Mandats and Ordres nodes are created under a reception, so the parent is there and
            // its text names the reception.
            titre = QStringLiteral("Mandats de la réception d'extourne ") + node->parent()->text(0);
            genre = ghMandats;
            break;
        case TNoeudHistoExtourne::Ordres:
            titre = QStringLiteral("Ordres de la réception d'extourne ") + node->parent()->text(0);
            genre = ghOrdres;
            break;
    }
    lbTitreDetail->setText(titre);
    // Reprinting is switched off until the query has succeeded, so the early return after a
    // failure leaves it off.
    ActionReEditionE->setEnabled(false);
    dsGrilleDetail->SetDataset(nullptr);
    bool nonVide = false;
    try {
        nonVide = dm_->VisuDetailOrdresDePaiement(genre, n->valeurs.etabOrigine, n->valeurs.date, n->valeurs.numero);
    } catch (const std::exception&) {
        // Logged by the module; the grid stays empty and nothing can be printed again.
        dsGrilleDetail->Reset();
        return;
    }
    dsGrilleDetail->SetDataset(dm_->Detail());
    dsGrilleDetail->Reset();
    presenter(genre);
    // Needs a reception node whose query found something; the root and the child nodes leave the
    // action disabled.
    ActionReEditionE->setEnabled(n->niveau == TNoeudHistoExtourne::Reception && nonVide);
}

void TfrmVisuHistoExtourne::ActionReEditionEExecute() {
    const TNoeudHistoExtourne* n = Noeud(tvMaitre->currentItem());
    if (!n || n->niveau != TNoeudHistoExtourne::Reception) return;
    // Copied so that the printing no longer depends on the node, which a rebuild of the tree would
    // remove.
    const TNoeudExtourne valeurs = n->valeurs;
    // A reception module for the time of the printing, on one snapshot that is rolled back.
    TdmAssistRecepExtourne reception(main_, contexte_);
    main_.LectureCoherente([&] {
        // The documents are previewed inside the callback, so the module and its snapshot stay
        // open until the last preview returns.
        auto etats = reception.EditerListe(valeurs.numero, valeurs.etabOrigine);
        for (auto& e : etats) apercu_(*e);
    });
}

}  // namespace qor::pilvo::reversals
