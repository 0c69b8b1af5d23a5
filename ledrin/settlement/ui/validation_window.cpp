/*
 * Shows payments as a tree of validation runs beside a grid of the selected node's payments, and
 * starts the validation wizard or the re-edition of a past run's documents. RafraichirArbre
 * rebuilds the tree and selects a node, and tvMaitreChange then fills the grid, the total and the
 * state of the two actions from that node. Each node under the root carries a date: an invalid one
 * stands for the pending payments, a valid one for the run of that moment. Queries and printing go
 * through the one data module held in dm_, which is lent to the wizard and to the re-edition
 * dialog. The preview callable travels with it, so a replacement set on the window reaches both.
 */
#include "ledrin/settlement/ui/validation_window.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenuBar>
#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/settlement/ui/settlement_window.h"
#include "ledrin/settlement/ui/validation_wizard.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::settlement {

// Serves both as the pending node's caption and as the text ActionDoActualiser compares to
// recognise that node, so the two uses must keep sharing this constant.
const QString TfrmVisuValidPaiements::kEnAttente = QStringLiteral("en attente");

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// The hint "court|long" gives the tool tip and the status bar's text, as the main menu's.
QAction* action(QObject* parent, const char* nom, const char* libelle, const char* conseil) {
    auto* a = new QAction(QString::fromUtf8(libelle), parent);
    a->setObjectName(QString::fromLatin1(nom));
    AppliquerConseil(a, QString::fromUtf8(conseil));
    return a;
}

// Cells are read-only because the grid only displays. The item has no owner until appendRow hands
// it to the model; amounts pass droite to line up on the right.
QStandardItem* cellule(const QString& t, bool droite = false) {
    auto* c = new QStandardItem(t);
    c->setEditable(false);
    if (droite) c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return c;
}

}  // namespace

// The callable keeps the bare parent pointer, so it must not be called once that widget is gone.
TApercuValidation ApercuEcran(QWidget* parent) {
    return [parent](report::Report& r) { report::ui::preview(r, parent); };
}

TfrmVisuValidPaiements::TfrmVisuValidPaiements(QWidget* parent) : TfrmModeleArbreVisu(parent) {
    setObjectName(QStringLiteral("frmVisuValidPaiements"));
    SetHelpContext(540);
    lbTitreMaitre->setText(QStringLiteral("Paiements"));
    lbTitreDetail->setText(QStringLiteral("Détail des paiements"));
    ActionValider = action(this, "ActionValider", "&Valider", "Valider|Valider les paiements en attente");
    ActionReprendreValidation = action(this, "ActionReprendreValidation", "&Rééditer",
                                       "Rééditer|Réédtier les documents des paiements déjà validés");
    AppliquerConseil(ActionActualiser,
                     L("Actualiser|Actualiser les informations concernant les validations de paiements"));
    // The template's menu, renamed, and the tree's pop-up list "Actualiser", then the two runs'
    // actions and a separator.
    auto* separateur = new QAction(this);
    separateur->setSeparator(true);
    tvMaitre->addActions({ActionValider, ActionReprendreValidation, separateur});
    // Both lookups may come back empty: findChild gives null without a direct child "MainMenu",
    // and value(0) gives null for a bar with no entries. The menu is then left alone and the
    // actions remain reachable from the tree.
    if (auto* barre = findChild<QMenuBar*>(QStringLiteral("MainMenu"), Qt::FindDirectChildrenOnly))
        if (QAction* premier = barre->actions().value(0); premier && premier->menu()) {
            premier->menu()->setTitle(QStringLiteral("Validation des paiements"));
            premier->menu()->addActions({ActionValider, ActionReprendreValidation, separateur});
        }
    connect(ActionValider, &QAction::triggered, this, guarded([this] { ActionValiderExecute(); }));
    connect(ActionReprendreValidation, &QAction::triggered, this,
            guarded([this] { ActionReprendreValidationExecute(); }));
    grille_ = new QStandardItemModel(this);
    DBGrilleDetail->setModel(grille_);
    QStringList ids;
    // With no EtablissementsAccessibles object, the data module is built with an empty list of
    // ids.
    if (EtablissementsAccessibles)
        for (int i = 0; i < EtablissementsAccessibles->Count(); ++i) ids << EtablissementsAccessibles->Items(i).ETABLISSEMENT_ID;
    dm_ = std::make_unique<TdmValidationPaiements>(*dmMain(), ContexteSession(), ids);
    apercu = ApercuEcran(this);
}

// The tree is emptied in the body, while dm_ and the other members still exist; they are destroyed
// only after it.
TfrmVisuValidPaiements::~TfrmVisuValidPaiements() { ViderArbre(); }

// Replaces the data module and destroys the former one, so it must not run while a wizard or
// dialog working on *dm_ is open. The tree and grid keep their contents until the next refresh.
void TfrmVisuValidPaiements::SetEtablissements(const QStringList& ids) {
    dm_ = std::make_unique<TdmValidationPaiements>(*dmMain(), ContexteSession(), ids);
}

void TfrmVisuValidPaiements::ShowCreate(const QString& caption, TFormMode mode) {
    TfrmModeleArbreVisu::ShowCreate<TfrmVisuValidPaiements>(caption, mode);
    if (auto* w = FindChildWindow<TfrmVisuValidPaiements>()) {
        // Validation is offered only in fmReadWrite, while re-edition is offered in every mode
        // except fmNone.
        w->ActionValider->setVisible(w->FormMode() == fmReadWrite);
        w->ActionReprendreValidation->setVisible(w->FormMode() != fmNone);
        // An empty tree means a window not loaded yet. One that is already filled keeps its tree
        // and selection when the opener is called again.
        if (w->tvMaitre->topLevelItemCount() == 0) w->RafraichirArbre(TGenre::Racine, false, QDateTime());
    }
}

QList<QAction*> TfrmVisuValidPaiements::ToolBarActions() const {
    QList<QAction*> l{ActionValider, ActionReprendreValidation};
    l += TfrmModeleArbreVisu::ToolBarActions();
    return l;
}

// With TGenre::Racine the other two arguments are ignored and the root is selected. With
// TGenre::Noeud, enAttente takes precedence and date is read only when it is false.
void TfrmVisuValidPaiements::RafraichirArbre(TGenre genre, bool enAttente, const QDateTime& date) {
    ViderArbre();
    QTreeWidgetItem* racine;
    {
        // Silences the tree while nodes are added, so no selection signal arrives for a half-built
        // tree. The scope ends before choisir, whose selection must be signalled normally.
        const QSignalBlocker b(tvMaitre);
        racine = new QTreeWidgetItem(tvMaitre, {QStringLiteral("Global")});
        auto* attente = new QTreeWidgetItem(racine, {kEnAttente});
        // The invalid date marks the pending node. It is added first, so it is always child 0 and
        // the runs start at child 1.
        SetNodeData(attente, std::make_unique<TNoeudValidationPaiement>(QDateTime()));
        for (const QDateTime& run : dm_->ConstruireArbre()) {
            // The caption gives the day only: two runs of one day read alike and are told apart by
            // the moment their node carries.
            auto* n = new QTreeWidgetItem(racine, {L("validés le ") + run.date().toString(QStringLiteral("dd/MM/yyyy"))});
            SetNodeData(n, std::make_unique<TNoeudValidationPaiement>(run));
        }
    }
    const auto choisir = [this](QTreeWidgetItem* n) {
        tvMaitre->setCurrentItem(n);
        // Called directly because setCurrentItem signals nothing when the item is already current;
        // the grid is thus loaded in every case.
        tvMaitreChange(n);
    };
    if (genre == TGenre::Noeud) {
        racine->setExpanded(true);
        if (enAttente) {
            choisir(racine->child(0));
            return;
        }
        for (int i = 1; i < racine->childCount(); ++i) {
            auto* n = dynamic_cast<TNoeudValidationPaiement*>(NodeData(racine->child(i)));
            if (n && n->date == date) {
                choisir(racine->child(i));
                // tvMaitreChange sets these states only after its query, so a failed query would
                // skip them; setting them here keeps re-edition available for the run found.
                ActionValider->setEnabled(false);
                ActionReprendreValidation->setEnabled(true);
                return;
            }
        }
        // No run bears that exact moment any more, so the selection falls back to the root,
        // already expanded.
        choisir(racine);
        return;
    }
    choisir(racine);
    racine->setExpanded(true);
    ActionValider->setEnabled(false);
    ActionReprendreValidation->setEnabled(false);
}

// Fills the grid for one node. The root lists the payments of all validated runs, without the
// pending ones; a child lists its own payments only. A null node leaves everything as it was.
void TfrmVisuValidPaiements::tvMaitreChange(QTreeWidgetItem* node) {
    if (!node) return;
    grille_->clear();
    // Undoes the disabling left by an earlier load that failed.
    DBGrilleDetail->setEnabled(true);
    Currency total;
    try {
        if (!node->parent()) {
            ActionValider->setEnabled(false);
            ActionReprendreValidation->setEnabled(false);
            lbTitreDetail->setText(L("Les paiements validés"));
            grille_->setHorizontalHeaderLabels({QStringLiteral("Date Validation"), QStringLiteral("Etablissement"),
                                                QStringLiteral("Montant"), QStringLiteral("Destinataire"),
                                                L("Référence"), QStringLiteral("Paiement_id")});
            // Runs one query per run and adds up their subtotals: runs of 100 and 50 show a total
            // of 150.
            for (const QDateTime& run : dm_->ConstruireArbre()) {
                Currency sous;
                for (const auto& l : dm_->DefinirRequeteGrilleVisu(run, sous))
                    grille_->appendRow({cellule(TexteDateExercice(run.date())), cellule(l.etablissement),
                                        cellule(MontantToStr(l.montant), true), cellule(l.nom), cellule(l.reference),
                                        cellule(QString::number(l.paiement))});
                total += sous;
            }
            DBGrilleDetail->setColumnHidden(5, true);
        } else {
            auto* n = dynamic_cast<TNoeudValidationPaiement*>(NodeData(node));
            const QDateTime run = n ? n->date : QDateTime();
            const bool attente = !run.isValid();
            lbTitreDetail->setText(attente ? QStringLiteral("Paiements en attente")
                                           : QStringLiteral("Paiements ") + node->text(0));
            QStringList titres{QStringLiteral("Etablissement"), QStringLiteral("Montant"), QStringLiteral("Destinataire"),
                               L("Référence"), QStringLiteral("Date Validation"), QStringLiteral("Paiement_id")};
            // Added last, as column 6, so that the columns hidden below keep indexes 4 and 5
            // whether or not it is present.
            if (attente) titres << L("Annulé");
            grille_->setHorizontalHeaderLabels(titres);
            const auto lignes = dm_->DefinirRequeteGrilleVisu(run, total);
            for (const auto& l : lignes) {
                QList<QStandardItem*> r{cellule(l.etablissement), cellule(MontantToStr(l.montant), true), cellule(l.nom),
                                        cellule(l.reference),
                                        cellule(l.date.isValid() ? TexteDateExercice(l.date) : QString()),
                                        cellule(QString::number(l.paiement))};
                if (attente) r << cellule(l.annule);
                grille_->appendRow(r);
            }
            // clear() dropped the previous columns with their hidden state, so each branch hides
            // its own: here the date and the payment id, at the root the id alone.
            DBGrilleDetail->setColumnHidden(4, true);
            DBGrilleDetail->setColumnHidden(5, true);
            // Validation needs at least one pending payment; re-edition needs a run already
            // validated.
            ActionValider->setEnabled(attente && !lignes.empty());
            ActionReprendreValidation->setEnabled(!attente);
        }
        QHeaderView* titres = DBGrilleDetail->horizontalHeader();
        // The root's leading date column shifts the rest by one: the amount is column 2 there and
        // 1 under a child, and the next two columns follow the same shift.
        titres->resizeSection(node->parent() ? 1 : 2, 127);
        // "Destinataire" as wide as the names it shows; "Référence" takes the width the others leave.
        DBGrilleDetail->resizeColumnToContents(node->parent() ? 2 : 3);
        SetColumnToResize(node->parent() ? 3 : 4);
        RedimensionnerColonne();
        lbValeurTotal->setText(MontantToStr(total));
    } catch (const std::exception&) {
        // The data module logged it.
        DBGrilleDetail->setEnabled(false);
    }
}

void TfrmVisuValidPaiements::ActionDoActualiser() {
    QTreeWidgetItem* n = tvMaitre->currentItem();
    if (!n || !n->parent()) {
        RafraichirArbre(TGenre::Racine, false, QDateTime());
        return;
    }
    auto* d = dynamic_cast<TNoeudValidationPaiement*>(NodeData(n));
    // The conditional yields a copy of the date, which therefore survives the emptying of the tree
    // that held it.
    RafraichirArbre(TGenre::Noeud, n->text(0) == kEnAttente, d ? d->date : QDateTime());
}

void TfrmVisuValidPaiements::ActionValiderExecute() {
    // A refusal shows message 214 and stops here, with neither wizard nor refresh.
    if (!dm_->ControleModifDest()) {
        MessageDlgQOR(dmMain()->GetMessageTexte(214), mtWarning, mbOKOnly, 0);
        return;
    }
    {
        // The block destroys the wizard before the tree is rebuilt. The refresh follows whatever
        // exec() returns, so a cancelled wizard reloads the tree too.
        TfrmAssistValidationPaiements assistant(*dm_, this);
        assistant.setWindowTitle(QStringLiteral("Validation des paiements"));
        assistant.apercu = apercu;
        assistant.exec();
    }
    ActionDoActualiser();
}

void TfrmVisuValidPaiements::ActionReprendreValidationExecute() {
    QTreeWidgetItem* n = tvMaitre->currentItem();
    auto* d = n ? dynamic_cast<TNoeudValidationPaiement*>(NodeData(n)) : nullptr;
    // The root carries no run and the pending node carries an invalid date; neither has documents
    // to re-edit.
    if (!d || !d->date.isValid()) return;
    TfrmEditionPaiementsValides::ShowCreateModal(*dm_, d->date, apercu);
}

// ---------------------------------------------------------------- re-edition

TfrmEditionPaiementsValides::TfrmEditionPaiementsValides(TdmValidationPaiements& dm, const QDateTime& run,
                                                         QWidget* parent)
    : QDialog(parent), dm_(dm), run_(run) {
    setObjectName(QStringLiteral("frmEditionPaiementsValides"));
    setWindowTitle(L("Réédition des paiements validés"));
    auto* l = new QVBoxLayout(this);
    cbModifications = new QCheckBox(QStringLiteral("Liste des modifications"), this);
    cbCertificats = new QCheckBox(QStringLiteral("Certificats du comptable"), this);
    cbDecomptes = new QCheckBox(QStringLiteral("Etats de décompte"), this);
    for (QCheckBox* c : {cbModifications, cbCertificats, cbDecomptes}) l->addWidget(c);
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    l->addWidget(boutons);
    connect(boutons, &QDialogButtonBox::accepted, this, guarded([this] { btOKClick(); }));
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(boutons, &QDialogButtonBox::helpRequested, this, guarded([] { ShowHelpContext(547); }));
    apercu = ApercuEcran(this);
}

int TfrmEditionPaiementsValides::ShowCreateModal(TdmValidationPaiements& dm, const QDateTime& run,
                                                 const TApercuValidation& apercu) {
    TfrmEditionPaiementsValides d(dm, run);
    // An empty callable leaves the on-screen preview set by the constructor.
    if (apercu) d.apercu = apercu;
    return d.exec();
}

// Handles the ticked documents in turn, with one page heading for all. The && keeps an unticked
// report from being produced. A report with nothing to print gives a message and does not stop the
// next ones; the dialog then closes, even with no box ticked. An exception skips accept(), so the
// dialog is not closed from here.
void TfrmEditionPaiementsValides::btOKClick() {
    const TEntetePage entete = TEntetePage::Courant();
    if (cbModifications->isChecked() &&
        dm_.ImprimerListeModifications(run_, entete, apercu) == TImpression::Aucun)
        MessageDlgQOR(L("Aucun paiement modifié à éditer"), mtCustom, mbOKOnly, 0);
    if (cbCertificats->isChecked() && dm_.ImprimerEtatCertificat(run_, entete, apercu) == TImpression::Aucun)
        MessageDlgQOR(L("Aucun certificat du comptable à éditer"), mtCustom, mbOKOnly, 0);
    if (cbDecomptes->isChecked() && dm_.ImprimerEtatDecompte(run_, entete, apercu) == TImpression::Aucun)
        MessageDlgQOR(L("Aucun état de décompte à éditer"), mtCustom, mbOKOnly, 0);
    accept();
}

// Ties two action names to the windows they open, each captioned from its ActionDef. The lambdas
// capture nothing, so they depend on no object's lifetime.
void RegisterSettlementWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionValidationPaiements"), [](const ActionDef& action, TFormMode mode) {
        TfrmVisuValidPaiements::ShowCreate(action.windowCaption, mode);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionReglement"), [](const ActionDef& action, TFormMode mode) {
        TfrmVisuReglement::ShowCreate(action.windowCaption, mode);
    });
}

}  // namespace qor::ledrin::settlement
