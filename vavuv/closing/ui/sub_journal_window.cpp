/*
 * Browses the cash office's days that have a sub-journal and prints a chosen one again. The
 * constructor builds the widgets and fills the tree; after that, each change of node goes through
 * changerNoeud, which calls montrerNoeud and turns a failed read into an empty, disabled list. A
 * node carries only its day's number, and jours_, reloaded together with the tree, turns that
 * number back into a day for the title and the print. The function at the end ties the window to
 * its menu action.
 */
#include "vavuv/closing/ui/sub_journal_window.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"
#include "vavuv/shell/start_checks.h"

namespace qor::vavuv::closing {

namespace {

// The same 0 is RafraichirArbre's default argument, so day numbers must never be 0: such a day
// would be shown as the root.
constexpr int kRoleNumero = Qt::UserRole;  // 0 the root, else the day's number

// Shared by the tree's labels and the title above the list, so both name a day alike: day 12 of 15
// June 2018 gives "12 du 15/06/2018".
QString titreJour(const TJD& j) {
    return QString::number(j.NUMERO_JOURNEE) + QStringLiteral(" du ") + j.DATE_JOURNEE.toString(QStringLiteral("dd/MM/yyyy"));
}

}  // namespace

TfrmVisuHistoJourDiv::TfrmVisuHistoJourDiv(QWidget* parent)
    : QDialog(parent), apercu_([this](report::Report& r) { report::ui::preview(r, this); }) {
    setObjectName(QStringLiteral("frmVisuHistoJourDiv"));
    resize(760, 480);
    const TVavuv& regie = RegieCourante();
    // Must exist before the tree is filled at the end of the constructor, which reads the days
    // through it.
    dm_ = std::make_unique<TdmHistoJourDiv>(*dmMain(), ContexteVavuv(regie), regie);
    auto* l = new QVBoxLayout(this);
    auto* corps = new QHBoxLayout();
    tvMaitre = new QTreeWidget(this);
    tvMaitre->setHeaderLabel(QStringLiteral("Journaux divisionnaires"));
    tvMaitre->setMaximumWidth(240);
    corps->addWidget(tvMaitre);
    auto* droite = new QVBoxLayout();
    lbTitre = new QLabel(this);
    droite->addWidget(lbTitre);
    // Both views, the list of days and the summary of one day, have two columns; montrerNoeud
    // therefore changes only the headers and the rows.
    grDetail = new QTableWidget(0, 2, this);
    grDetail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grDetail->setSelectionBehavior(QAbstractItemView::SelectRows);
    grDetail->verticalHeader()->hide();
    grDetail->horizontalHeader()->setStretchLastSection(true);
    droite->addWidget(grDetail);
    auto* bas = new QHBoxLayout();
    // The commands stand in the window's menu, on its tool bar and in the tree's pop-up.
    ActionReEditer = new QAction(QStringLiteral("Rééditer"), this);
    ActionReEditer->setObjectName(QStringLiteral("ActionReEditer"));
    AppliquerConseil(ActionReEditer, QStringLiteral("Rééditer|Rééditer le journal divisionnaire"));
    ActionActualiser = new QAction(QStringLiteral("Actualiser"), this);
    ActionActualiser->setObjectName(QStringLiteral("ActionActualiser"));
    AppliquerConseil(ActionActualiser, QStringLiteral("Actualiser|Actualiser les journaux divisionnaires"));
    auto* barreMenus = new QMenuBar(this);
    mmJournaux = barreMenus->addMenu(QStringLiteral("Journaux divisionnaires"));
    mmJournaux->addActions({ActionReEditer, ActionActualiser});
    l->setMenuBar(barreMenus);
    tbOutils = new QToolBar(this);
    tbOutils->addActions({ActionReEditer, ActionActualiser});
    l->addWidget(tbOutils);
    // With this policy Qt builds the pop-up from the tree's own actions. Menu, tool bar and pop-up
    // share the same two QAction objects, so disabling "Rééditer" once greys it in all three.
    tvMaitre->setContextMenuPolicy(Qt::ActionsContextMenu);
    tvMaitre->addActions({ActionReEditer, ActionActualiser});
    lbTotal = new QLabel(this);
    bas->addStretch();
    bas->addWidget(lbTotal);
    droite->addLayout(bas);
    corps->addLayout(droite, 1);
    l->addLayout(corps);
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    l->addWidget(boutons);
    // Close has the reject role in a QDialogButtonBox, so a click on it arrives as rejected.
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setProperty("helpContext", 92);
    connect(tvMaitre, &QTreeWidget::currentItemChanged, this,
            guarded([this](QTreeWidgetItem* n, QTreeWidgetItem*) { changerNoeud(n); }));
    connect(ActionReEditer, &QAction::triggered, this, guarded([this] { ReEditer(); }));
    connect(ActionActualiser, &QAction::triggered, this, guarded([this] { Actualiser(); }));
    RafraichirArbre();
}

TfrmVisuHistoJourDiv::~TfrmVisuHistoJourDiv() = default;

// Selection is passed by number because the rebuild destroys the old items. If day 7 was chosen
// and is no longer read, no node matches, cible stays null and the right side is emptied.
void TfrmVisuHistoJourDiv::RafraichirArbre(int numero) {
    QTreeWidgetItem* cible = nullptr;
    {
        // clear() and setCurrentItem() would otherwise emit currentItemChanged and run the display
        // in the middle of the rebuild, then a second time after it.
        const QSignalBlocker bloque(tvMaitre);
        tvMaitre->clear();
        jours_ = dm_->Journees();
        auto* racine = new QTreeWidgetItem(tvMaitre, {QStringLiteral("Global")});
        racine->setData(0, kRoleNumero, 0);
        for (const TJD& j : jours_) {
            auto* n = new QTreeWidgetItem(racine, {titreJour(j)});
            n->setData(0, kRoleNumero, j.NUMERO_JOURNEE);
            if (j.NUMERO_JOURNEE == numero) cible = n;
        }
        racine->setExpanded(true);
        // Only an explicit 0 leads to the root; a number that was not found must not fall back to
        // it.
        if (numero == 0) cible = racine;
        tvMaitre->setCurrentItem(cible);
    }
    // Called by hand, since the blocked signal did not announce the new current item.
    changerNoeud(cible);
}

// The list is enabled anew at each change because an earlier failure may have left it disabled.
void TfrmVisuHistoJourDiv::changerNoeud(QTreeWidgetItem* noeud) {
    // A branch that cannot be read leaves the list empty and nothing to print; the log says why.
    grDetail->setEnabled(true);
    try {
        montrerNoeud(noeud);
    } catch (const std::exception& e) {
        dmMain()->Log('E',
                      QStringLiteral("VAVUV : Erreur lors de l'accès à une branche de l'arbre du journaux divisionnaires : ") +
                          QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmVisuHistoJourDiv.tvMaitreChanging"));
        // The failure may come after the title was set, so the title still names the branch while
        // the rows are dropped.
        grDetail->setRowCount(0);
        grDetail->setEnabled(false);
        ActionReEditer->setEnabled(false);
    }
}

// The number is read before the rebuild, which deletes the item n points to. Without a current
// item the root is chosen.
void TfrmVisuHistoJourDiv::Actualiser() {
    const QTreeWidgetItem* n = tvMaitre->currentItem();
    RafraichirArbre(n ? n->data(0, kRoleNumero).toInt() : 0);
}

// Everything but the title is reset first, so the early returns for no node and for the root leave
// no old total and keep "Rééditer" disabled.
void TfrmVisuHistoJourDiv::montrerNoeud(QTreeWidgetItem* noeud) {
    grDetail->clearContents();
    grDetail->setRowCount(0);
    ActionReEditer->setEnabled(false);
    lbTotal->clear();
    if (!noeud) {
        lbTitre->clear();
        return;
    }
    const int numero = noeud->data(0, kRoleNumero).toInt();
    // The table takes ownership of each item. The row count must already be set, since a cell can
    // only be placed in an existing row.
    auto cellule = [this](int r, int c, const QString& t, bool droite) {
        auto* i = new QTableWidgetItem(t);
        if (droite) i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grDetail->setItem(r, c, i);
    };
    if (numero == 0) {
        lbTitre->setText(QStringLiteral("Journaux divisionnaires"));
        grDetail->setHorizontalHeaderLabels({QStringLiteral("Numéro"), QStringLiteral("Date")});
        grDetail->setRowCount(static_cast<int>(jours_.size()));
        for (int r = 0; r < static_cast<int>(jours_.size()); ++r) {
            cellule(r, 0, QString::number(jours_[static_cast<std::size_t>(r)].NUMERO_JOURNEE), true);
            cellule(r, 1, jours_[static_cast<std::size_t>(r)].DATE_JOURNEE.toString(QStringLiteral("dd/MM/yyyy")), false);
        }
        return;
    }
    for (const TJD& j : jours_)
        if (j.NUMERO_JOURNEE == numero) lbTitre->setText(QStringLiteral("Journal divisionnaire n°") + titreJour(j));
    // The summary is read at each selection and not kept, unlike the days, which stay as they were
    // at the last rebuild.
    const auto resume = dm_->Resume(numero);
    grDetail->setHorizontalHeaderLabels({QStringLiteral("Journal divisionnaire"), QStringLiteral("Montant")});
    grDetail->setRowCount(static_cast<int>(resume.size()));
    Currency total;
    for (int r = 0; r < static_cast<int>(resume.size()); ++r) {
        const TResumeJournee& x = resume[static_cast<std::size_t>(r)];
        cellule(r, 0, x.libelle, false);
        cellule(r, 1, MontantToStr(x.Montant()), true);
        // A line without montant1 counts as zero: 60, none and 40 make 100.
        total += x.montant1.value_or(Currency());
    }
    lbTotal->setText(MontantToStr(total));
    // A day whose summary has no line cannot be printed from the commands.
    ActionReEditer->setEnabled(!resume.empty());
}

// Being public, it does not rely on the action being disabled: on the root the number is 0, no day
// matches and nothing is printed.
void TfrmVisuHistoJourDiv::ReEditer() {
    const QTreeWidgetItem* n = tvMaitre->currentItem();
    if (!n) return;
    const int numero = n->data(0, kRoleNumero).toInt();
    for (const TJD& j : jours_)
        if (j.NUMERO_JOURNEE == numero) dm_->Imprimer(j, apercu_);
}

void RegisterSubJournalHistory() {
    TMainForm::RegisterOpener(QStringLiteral("ActionJournalDiv"), [](const ActionDef& action, TFormMode) {
        // The window lives on the stack and exec() blocks until it is closed, so each opening
        // starts with freshly read days. The form mode is ignored because the window only reads
        // and prints.
        TfrmVisuHistoJourDiv w(TMainForm::Instance());
        w.setWindowTitle(action.windowCaption);
        w.exec();
    });
}

}  // namespace qor::vavuv::closing
