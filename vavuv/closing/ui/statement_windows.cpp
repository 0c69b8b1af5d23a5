/*
 * Shows a cash office's periodic statements: a tree of periods with a detail grid, and a dialog
 * that picks the natures to print. In the history, RefreshData() builds the tree from the data
 * module, montrerNoeud() fills the grid for the chosen node, and Reediter() opens the dialog on
 * that node's period with the same module and preview callback. The dialog keeps its choice in
 * natures_, whose index is the grid row; Editer() hands it to the module, previews the report and
 * closes. RegisterStatementWindows() ties the history to a main form action.
 */
#include "vavuv/closing/ui/statement_windows.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"
#include "vavuv/shell/start_checks.h"

namespace qor::vavuv::closing {

namespace {

// For literals with accents, which must be decoded as UTF-8; plain ASCII texts use QStringLiteral
// directly.
QString L(const char* t) { return QString::fromUtf8(t); }

QTableWidget* grille(QWidget* parent, const QStringList& titres) {
    auto* g = new QTableWidget(0, static_cast<int>(titres.size()), parent);
    g->setHorizontalHeaderLabels(titres);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    return g;
}

// setItem() gives the item to the table and deletes the one it replaces, so a cell can be
// rewritten freely, as Basculer() does.
void cellule(QTableWidget* g, int r, int c, const QString& texte, bool droite = false) {
    auto* i = new QTableWidgetItem(texte);
    if (droite) i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setItem(r, c, i);
}

// No amount gives an empty cell, which stays distinct from a zero amount.
QString montant(const std::optional<Currency>& m) { return m ? MontantToStr(*m) : QString(); }

constexpr int kRolePeriode = Qt::UserRole;      // the period's id, kToutesPeriodes at the root
constexpr int kRoleNumero = Qt::UserRole + 1;  // the period's number, 0 at the root

}  // namespace

// ---- the choice dialog ----

TfrmDetailRelevesPeriodiques::TfrmDetailRelevesPeriodiques(TdmRelevesPeriodiques& dm, int cote, std::int64_t periode,
                                                           TApercuReleves apercu, QWidget* parent)
    : QDialog(parent), dm_(dm), cote_(cote), periode_(periode), apercu_(std::move(apercu)) {
    setObjectName(QStringLiteral("frmDetailRelevesPeriodiques"));
    setWindowTitle(L("Sélection et édition des relevés périodiques"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(L("Choix des natures pour les relevés périodiques"), this));
    auto* choix = new QHBoxLayout;
    rbToutes = new QRadioButton(QStringLiteral("Toutes"), this);
    rbCertaines = new QRadioButton(QStringLiteral("Certaines natures"), this);
    choix->addWidget(rbToutes);
    choix->addWidget(rbCertaines);
    choix->addStretch();
    l->addLayout(choix);
    grNatures = grille(this, {QStringLiteral(" Code"), L(" Libellé"), L("Sélection"), QString()});
    grNatures->setColumnWidth(0, 80);
    grNatures->setColumnWidth(1, 220);
    grNatures->setColumnWidth(2, 60);
    // The fourth column has no heading and stays hidden; remplir() puts the nature's id in it.
    grNatures->setColumnHidden(3, true);
    l->addWidget(grNatures);
    btModifier = new QPushButton(QStringLiteral("&Modifier"), this);
    l->addWidget(btModifier);
    auto* obs = new QHBoxLayout;
    obs->addWidget(new QLabel(QStringLiteral("Renseigner le titre de la colonne Observations"), this));
    edObservations = new QLineEdit(this);
    edObservations->setMaxLength(30);
    obs->addWidget(edObservations);
    l->addLayout(obs);
    auto* boutons = new QDialogButtonBox(this);
    btEditer = boutons->addButton(QStringLiteral("&Editer"), QDialogButtonBox::AcceptRole);
    btEditer->setDefault(true);
    boutons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    boutons->addButton(QStringLiteral("Aide"), QDialogButtonBox::HelpRole);
    l->addWidget(boutons);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The button box's accepted signal is not connected: the dialog closes with success only
    // through accept() at the end of Editer(), so a refused or failed edition leaves it open.
    connect(btEditer, &QPushButton::clicked, this, guarded([this] { Editer(); }));
    connect(btModifier, &QPushButton::clicked, this, guarded([this] { Basculer(grNatures->currentRow()); }));
    connect(grNatures, &QTableWidget::cellDoubleClicked, this, guarded([this](int r, int) { Basculer(r); }));
    // Switching radio buttons emits toggled twice, once for the button going off and once for the
    // one going on; testing `on` makes the handler act once per change.
    connect(rbToutes, &QRadioButton::toggled, this, guarded([this](bool on) {
                if (on) ChoisirCertaines(false);
            }));
    connect(rbCertaines, &QRadioButton::toggled, this, guarded([this](bool on) {
                if (on) ChoisirCertaines(true);
            }));
    // The handlers are already connected, so this runs ChoisirCertaines(false) on a still empty
    // natures_, which is harmless. The actual list is read just below.
    rbToutes->setChecked(true);
    // A failed read must not prevent the dialog from being built: natures_ then stays empty and
    // etat() keeps btEditer disabled.
    try {
        natures_ = dm_.ListerNatures(cote_, periode_);
        remplir();
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(411), QStringLiteral("TfrmDetailRelevesPeriodiques.initialiser"));
    }
    etat();
}

// Rewrites the whole grid from natures_, row r for element r. Basculer() relies on that match to
// find the nature from the row, so the grid must not be sorted on its own.
void TfrmDetailRelevesPeriodiques::remplir() {
    grNatures->setRowCount(static_cast<int>(natures_.size()));
    for (int r = 0; r < static_cast<int>(natures_.size()); ++r) {
        const TLigneNature& n = natures_[static_cast<std::size_t>(r)];
        cellule(grNatures, r, 0, n.code);
        cellule(grNatures, r, 1, n.libelle);
        cellule(grNatures, r, 2, n.selection ? QStringLiteral("Oui") : QString());
        cellule(grNatures, r, 3, QString::number(n.id));
    }
}

void TfrmDetailRelevesPeriodiques::etat() {
    const bool certaines = rbCertaines->isChecked();
    grNatures->setEnabled(certaines);
    btModifier->setEnabled(certaines);
    const bool une = std::any_of(natures_.begin(), natures_.end(), [](const TLigneNature& n) { return n.selection; });
    // An empty list can never be edited. With five natures and none selected, "Toutes" enables the
    // button and "Certaines natures" disables it until one row shows "Oui".
    btEditer->setEnabled(!natures_.empty() && (!certaines || une));
}

void TfrmDetailRelevesPeriodiques::ChoisirCertaines(bool certaines) {
    // When called from code, the radio button may not match yet. Checking it emits toggled, whose
    // handler calls this method again with the button now matching, so the nested call does the
    // full work and this one then repeats it.
    if (certaines != rbCertaines->isChecked()) (certaines ? rbCertaines : rbToutes)->setChecked(true);
    if (certaines) {
        // Choosing "Certaines natures" reads the list afresh, so the selection starts from what
        // ListerNatures returns, not from earlier toggles.
        natures_ = dm_.ListerNatures(cote_, periode_);
    } else {
        // Going back to "Toutes" keeps the list and drops the marks, so no old choice remains in
        // what Editer() passes on.
        for (TLigneNature& n : natures_) n.selection = false;
    }
    remplir();
    etat();
}

void TfrmDetailRelevesPeriodiques::Basculer(int ligne) {
    // "&Modifier" passes currentRow(), which is -1 when no row is current; the range test absorbs
    // it.
    if (!rbCertaines->isChecked() || ligne < 0 || ligne >= static_cast<int>(natures_.size())) return;
    TLigneNature& n = natures_[static_cast<std::size_t>(ligne)];
    n.selection = !n.selection;
    cellule(grNatures, ligne, 2, n.selection ? QStringLiteral("Oui") : QString());
    // This toggle may have selected the first nature or cleared the last one, which changes
    // whether btEditer is allowed.
    etat();
}

void TfrmDetailRelevesPeriodiques::Editer() {
    // The button's state is the only record of whether the choice is valid, so a direct call obeys
    // it too.
    if (!btEditer->isEnabled()) return;
    // This local report hides the method etat() for the rest of the body. The dialog is accepted
    // after the preview callback returns, and also when there is no callback.
    auto etat = dm_.EditerReleves(cote_, periode_, natures_, edObservations->text());
    if (apercu_) apercu_(*etat);
    accept();
}

int TfrmDetailRelevesPeriodiques::ShowCreateModal(TdmRelevesPeriodiques& dm, const QString& caption, int cote, int aide,
                                                  std::int64_t periode, TApercuReleves apercu,
                                                  const std::function<int(TfrmDetailRelevesPeriodiques&)>& executer) {
    // The dialog lives on the stack and keeps a reference to dm, so dm must outlive the call. The
    // caption set next replaces the constructor's title.
    TfrmDetailRelevesPeriodiques f(dm, cote, periode, std::move(apercu), TMainForm::Instance());
    f.setWindowTitle(caption);
    f.setProperty("helpContext", aide);
    return executer ? executer(f) : f.exec();
}

// ---- the history ----

TfrmVisuHistoRelevePerio::TfrmVisuHistoRelevePerio(QWidget* parent)
    : TfrmHistoriqueCotes(parent, RegieCourante().typeHabilitation, L("Relevés périodiques")) {
    setObjectName(QStringLiteral("frmVisuHistoRelevePerio"));
    setWindowTitle(L("Historique des relevés périodiques"));
    const TVavuv& regie = RegieCourante();
    // The module must exist before the RefreshData() at the end of the constructor, which queries
    // it.
    dm_ = std::make_unique<TdmRelevesPeriodiques>(*dmMain(), ContexteVavuv(regie), regie);
    apercu_ = [this](report::Report& r) { report::ui::preview(r, this); };
    connect(btReediter, &QPushButton::clicked, this, guarded([this] { Reediter(); }));
    connect(btActualiser, &QPushButton::clicked, this, guarded([this] { RefreshData(); }));
    connect(tvMaitre, &QTreeWidget::currentItemChanged, this, guarded([this](QTreeWidgetItem* n, QTreeWidgetItem*) {
                montrerNoeud(n);
            }));
    connect(pcDocument, &QTabWidget::currentChanged, this, guarded([this](int) {
                // Period numbers belong to one side. Clearing the current item first makes
                // RefreshData() read the number 0, so the new side opens on the root instead of a
                // period that happens to have the same number.
                tvMaitre->setCurrentItem(nullptr);
                RefreshData();
            }));
    RefreshData();
}

TfrmVisuHistoRelevePerio::~TfrmVisuHistoRelevePerio() = default;

void TfrmVisuHistoRelevePerio::RefreshData() {
    const QTreeWidgetItem* courant = tvMaitre->currentItem();
    // Read before clear() destroys the items. Only the number is kept: if period 2 was chosen, the
    // new node numbered 2 is selected, and the root if there is none.
    const int numero = courant ? courant->data(0, kRoleNumero).toInt() : 0;
    try {
        // Without the blocker, clear() and setCurrentItem() would run montrerNoeud() through
        // currentItemChanged while the tree is being rebuilt. The selection is therefore silent,
        // and montrerNoeud(choisi) has to be called explicitly.
        const QSignalBlocker b(tvMaitre);
        tvMaitre->clear();
        auto* racine = new QTreeWidgetItem(tvMaitre, {QStringLiteral("Global")});
        racine->setData(0, kRolePeriode, QVariant::fromValue<qlonglong>(kToutesPeriodes));
        racine->setData(0, kRoleNumero, 0);
        QTreeWidgetItem* choisi = racine;
        if (!cotes_.empty())
            for (const TNoeudReleves& n : dm_->ConstruireArbre(Cote())) {
                auto* f = new QTreeWidgetItem(racine, {LibelleNoeud(n)});
                f->setData(0, kRolePeriode, QVariant::fromValue<qlonglong>(n.periodeId));
                f->setData(0, kRoleNumero, n.numero);
                if (numero != 0 && n.numero == numero) choisi = f;
            }
        racine->setExpanded(true);
        tvMaitre->setCurrentItem(choisi);
        montrerNoeud(choisi);
    } catch (const std::exception& e) {
        dmMain()->Log('E', L("ZID : Erreur lors du rafraîchissement des données : ") + QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmVisuHistoRelevePerio.RefreshData"));
    }
}

void TfrmVisuHistoRelevePerio::montrerNoeud(QTreeWidgetItem* noeud) {
    // clear() also removes the headings but keeps the dimensions, hence the row count reset here
    // and the columns and headings set again in each branch.
    grDetail->clear();
    grDetail->setRowCount(0);
    if (!noeud || cotes_.empty()) {
        btReediter->setEnabled(false);
        return;
    }
    const std::int64_t periode = noeud->data(0, kRolePeriode).toLongLong();
    if (periode == kToutesPeriodes) {
        lbTitre->setText(L("Journaux divisionnaires récapitulatifs"));
        // The first argument picks the query: 0 for the list of periods under the root, 1 below
        // for the natures of one period.
        const GrilleReleves g = dm_->DefinirRequeteGrilleVisu(0, Cote(), periode);
        grDetail->setColumnCount(4);
        grDetail->setHorizontalHeaderLabels({QStringLiteral("Periode_Id"), L("Numéro journal divisionnaire récapitulatif"),
                                             QStringLiteral("Date"), QStringLiteral("Montant")});
        grDetail->setColumnHidden(0, true);
        grDetail->setRowCount(static_cast<int>(g.lignes.size()));
        for (int r = 0; r < static_cast<int>(g.lignes.size()); ++r) {
            const LigneGrilleReleves& l = g.lignes[static_cast<std::size_t>(r)];
            cellule(grDetail, r, 0, QString::number(l.periodeId));
            cellule(grDetail, r, 1, QString::number(l.numero), true);
            cellule(grDetail, r, 2, l.date.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
            cellule(grDetail, r, 3, montant(l.montant), true);
        }
        lbTotal->hide();
        // At the root a reprint covers every period, so it needs at least one line; a period's own
        // node leaves the button enabled.
        btReediter->setEnabled(!g.lignes.empty());
        return;
    }
    // "N° 2 du ..." becomes "Journal divisionnaire récapitulatif n° 2 du ...".
    lbTitre->setText(L("Journal divisionnaire récapitulatif n") + noeud->text(0).mid(1));
    const GrilleReleves g = dm_->DefinirRequeteGrilleVisu(1, Cote(), periode);
    grDetail->setColumnCount(3);
    // Column 0 was hidden if the root was shown before, and clear() does not undo that. Here it
    // holds the nature's code.
    grDetail->setColumnHidden(0, false);
    grDetail->setHorizontalHeaderLabels({QStringLiteral("Code nature"), L("Libellé nature"), QStringLiteral("Montant")});
    grDetail->setRowCount(static_cast<int>(g.lignes.size()));
    for (int r = 0; r < static_cast<int>(g.lignes.size()); ++r) {
        const LigneGrilleReleves& l = g.lignes[static_cast<std::size_t>(r)];
        cellule(grDetail, r, 0, l.code);
        cellule(grDetail, r, 1, l.libelle);
        cellule(grDetail, r, 2, montant(l.montant), true);
    }
    lbTotal->setText(MontantToStr(g.total));
    lbTotal->show();
    btReediter->setEnabled(true);
}

void TfrmVisuHistoRelevePerio::Reediter() {
    const QTreeWidgetItem* n = tvMaitre->currentItem();
    if (!n || cotes_.empty()) return;
    // From the root, the period passed is kToutesPeriodes. The modal result is ignored: the tree
    // is refreshed even after a cancel, and RefreshData() selects the same period again by its
    // number.
    TfrmDetailRelevesPeriodiques::ShowCreateModal(*dm_, L("Sélection et édition des relevés périodiques"), Cote(), 941,
                                                  n->data(0, kRolePeriode).toLongLong(), apercu_, executerChoix);
    RefreshData();
}

void RegisterStatementWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionRelevePeriodique"), [](const ActionDef& action, TFormMode mode) {
        // With fmNone the action opens nothing. Otherwise the window lives on the stack for the
        // time of its modal loop, and the action's caption, if there is one, replaces the default
        // title.
        if (mode == fmNone) return;
        TfrmVisuHistoRelevePerio w(TMainForm::Instance());
        if (!action.windowCaption.isEmpty()) w.setWindowTitle(action.windowCaption);
        w.exec();
    });
}

}  // namespace qor::vavuv::closing
