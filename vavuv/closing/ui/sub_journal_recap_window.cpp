/*
 * Shows the history of the recapitulative sub-journals as a three-level tree (root, periods, days)
 * with a detail grid, and reprints one period. RefreshData() rebuilds the tree, stores each node's
 * TNoeudJourDiv in its item and picks the node to select; montrerNoeud() reads it back, queries
 * the lines and adapts the columns to the level. The grid's hidden period column is the link to
 * Reediter(), which takes the id from the current row and not from the tree.
 */
#include "vavuv/closing/ui/sub_journal_recap_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <algorithm>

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

QString L(const char* t) { return QString::fromUtf8(t); }
// Drops the time of day; an invalid date gives an empty text.
QString date(const QDateTime& d) { return d.date().toString(QStringLiteral("dd/MM/yyyy")); }
const QString kClasse = QStringLiteral("TfrmVisuHistoJourDivRecap");
const QString kTitre = L("Journaux divisionnaires récapitulatifs");

// A node's payload, in its item's data.
constexpr int kRoleNiveau = Qt::UserRole, kRoleNumero = Qt::UserRole + 1, kRoleId = Qt::UserRole + 2,
              kRoleDate = Qt::UserRole + 3;

// Creates the item under `parent` when there is one, else at the top of `arbre`, so callers pass
// only one of the two. The roles written here must stay the ones payload() reads.
QTreeWidgetItem* noeud(QTreeWidgetItem* parent, QTreeWidget* arbre, const QString& libelle, const TNoeudJourDiv& n) {
    auto* i = parent ? new QTreeWidgetItem(parent, {libelle}) : new QTreeWidgetItem(arbre, {libelle});
    i->setData(0, kRoleNiveau, n.niveau);
    i->setData(0, kRoleNumero, n.numero);
    i->setData(0, kRoleId, QVariant::fromValue<qlonglong>(n.id));
    i->setData(0, kRoleDate, n.date);
    return i;
}

// The values are given by position, in the order of TNoeudJourDiv's members: level, number, id,
// date.
TNoeudJourDiv payload(const QTreeWidgetItem* i) {
    return TNoeudJourDiv{i->data(0, kRoleNiveau).toInt(), i->data(0, kRoleNumero).toInt(), i->data(0, kRoleId).toLongLong(),
                         i->data(0, kRoleDate).toDateTime()};
}

// The order must match the headings set in the constructor; kColonnes, last, is the column count
// (5).
enum ColonneGrille { cPeriode = 0, cNumero, cDate, cJournee, cMontant, kColonnes };

}  // namespace

TfrmVisuHistoJourDivRecap::TfrmVisuHistoJourDivRecap(QWidget* parent)
    : TfrmHistoriqueCotes(parent, RegieCourante().typeHabilitation, kTitre),
      apercu_([this](report::Report& r) { report::ui::preview(r, this); }) {
    setObjectName(QStringLiteral("frmVisuHistoJourDivRecap"));
    setWindowTitle(L("Historique des journaux divisionnaires récapitulatifs"));
    setProperty("helpContext", 93);
    const TVavuv& regie = RegieCourante();
    dm_ = std::make_unique<TdmHistoJourDivRecap>(*dmMain(), ContexteVavuv(regie), regie);
    grDetail->setColumnCount(kColonnes);
    grDetail->setHorizontalHeaderLabels({QStringLiteral("Periode_Id"), L("Numéro"), QStringLiteral("Date"), L("Journée"),
                                         QStringLiteral("Montant")});
    // Hidden for good: montrerNoeud() starts its show-or-hide loop at cNumero and so never reveals
    // it.
    grDetail->setColumnHidden(cPeriode, true);
    grDetail->setColumnWidth(cNumero, 50);
    grDetail->setColumnWidth(cDate, 100);
    grDetail->setColumnWidth(cJournee, 150);
    grDetail->horizontalHeader()->setStretchLastSection(true);
    connect(btReediter, &QPushButton::clicked, this, guarded([this] { Reediter(); }));
    connect(btActualiser, &QPushButton::clicked, this, guarded([this] { Actualiser(); }));
    connect(tvMaitre, &QTreeWidget::currentItemChanged, this,
            guarded([this](QTreeWidgetItem* n, QTreeWidgetItem*) { montrerNoeud(n); }));
    connect(pcDocument, &QTabWidget::currentChanged, this, guarded([this](int) { RefreshData(); }));
    RefreshData();
}

TfrmVisuHistoJourDivRecap::~TfrmVisuHistoJourDivRecap() = default;

// Selects the node of level `niveau` (1 period, 2 day) numbered `numero`, else the first period
// listed, else the root. For example (2, 14) selects the first day numbered 14 and expands its
// period; if that day is gone, the first period is selected.
void TfrmVisuHistoJourDivRecap::RefreshData(int niveau, int numero) {
    QTreeWidgetItem* choisi = nullptr;
    try {
        // Keeps currentItemChanged from firing during the rebuild. It is released at the end of
        // the try block, and since the selection was silent, montrerNoeud() is called by hand
        // afterwards.
        const QSignalBlocker b(tvMaitre);
        tvMaitre->clear();
        auto* racine = noeud(nullptr, tvMaitre, QStringLiteral("Global"), TNoeudJourDiv{});
        choisi = racine;
        QTreeWidgetItem* derniere = nullptr;
        QTreeWidgetItem* trouve = nullptr;
        if (!cotes_.empty())
            for (const TPeriodeRecap& p : dm_->ConstruireArbre(Cote())) {
                auto* f = noeud(racine, nullptr, QString::number(p.periode.numero) + QStringLiteral(" du ") + date(p.periode.date),
                                p.periode);
                // Holds the first period in the order ConstruireArbre returns, the fallback when
                // the node asked for is not found.
                if (!derniere) derniere = f;
                if (niveau == 1 && p.periode.numero == numero && !trouve) trouve = f;
                for (const TNoeudJourDiv& j : p.jours) {
                    auto* d = noeud(f, nullptr, L("Journée ") + QString::number(j.numero) + QStringLiteral(" du ") + date(j.date), j);
                    if (niveau == 2 && j.numero == numero && !trouve) trouve = d;
                }
            }
        racine->setExpanded(true);
        choisi = trouve ? trouve : derniere ? derniere : racine;
        if (choisi->parent()) choisi->parent()->setExpanded(true);
        tvMaitre->setCurrentItem(choisi);
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(405), kClasse + QStringLiteral(".RefreshData"));
        return;
    }
    montrerNoeud(choisi);
}

void TfrmVisuHistoJourDivRecap::Actualiser() {
    const QTreeWidgetItem* n = tvMaitre->currentItem();
    if (!n) {
        RefreshData();
        return;
    }
    // A copy, not a reference into the item: RefreshData() clears the tree and destroys `n` before
    // it looks for the same level and number.
    const TNoeudJourDiv p = payload(n);
    RefreshData(p.niveau, p.numero);
}

void TfrmVisuHistoJourDivRecap::montrerNoeud(QTreeWidgetItem* item) {
    // clearContents() keeps the headings, which are set only once in the constructor. Emptying the
    // grid, the total and the button first means that a null item or a failed query leaves a blank
    // view with no reprint possible.
    grDetail->clearContents();
    grDetail->setRowCount(0);
    lbTotal->setText(MontantToStr(Currency()));
    btReediter->setEnabled(false);
    if (!item || cotes_.empty()) return;
    const TNoeudJourDiv n = payload(item);
    TGrilleRecap g;
    try {
        g = dm_->SelectVisuDetail(n, Cote());
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(406), kClasse + QStringLiteral(".tvMaitreChanging"));
        return;
    }
    // The columns visible at this level. For a period, {cJournee, cMontant} makes the loop below
    // hide cNumero and cDate and show the other two.
    std::vector<int> montrees;
    if (n.niveau == 0) {
        lbTitre->setText(kTitre);
        montrees = {cNumero, cDate, cMontant};
    } else if (n.niveau == 1) {
        lbTitre->setText(L("Journal divisionnaire récapitulatif ") + QString::number(n.numero) + QStringLiteral(" du ") + date(n.date));
        montrees = {cJournee, cMontant};
        // The one place that enables the reprint: it is offered on a period with lines, not on the
        // root or a day.
        btReediter->setEnabled(!g.lignes.empty());
    } else {
        lbTitre->setText(L("Journée n°") + QString::number(n.numero) + QStringLiteral(" du ") + date(n.date));
        montrees = {cMontant};
    }
    for (int c = cNumero; c < kColonnes; ++c)
        grDetail->setColumnHidden(c, std::find(montrees.begin(), montrees.end(), c) == montrees.end());
    grDetail->setRowCount(static_cast<int>(g.lignes.size()));
    const auto cellule = [this](int r, int c, const QString& t, bool droite = false) {
        auto* i = new QTableWidgetItem(t);
        if (droite) i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grDetail->setItem(r, c, i);
    };
    for (int r = 0; r < static_cast<int>(g.lignes.size()); ++r) {
        const TLigneJourDivRecap& l = g.lignes[static_cast<std::size_t>(r)];
        // Every column is filled whatever its visibility; the period's id in particular must be
        // there for Reediter().
        cellule(r, cPeriode, QString::number(l.periodeId));
        cellule(r, cNumero, QString::number(l.numeroPeriode), true);
        cellule(r, cDate, date(l.datePeriode));
        cellule(r, cJournee, n.niveau == 0 ? QString()
                                           : L("Journée n°") + QString::number(l.numeroJournee) + QStringLiteral(" du ") +
                                                 date(l.dateJournee));
        cellule(r, cMontant, MontantToStr(l.montant), true);
    }
    // Makes a row current so that Reediter() finds its key without a click. cMontant is used
    // because it is visible at all three levels.
    if (!g.lignes.empty()) grDetail->setCurrentCell(0, cMontant);
    lbTotal->setText(MontantToStr(g.total));
}

void TfrmVisuHistoJourDivRecap::Reediter() {
    if (cotes_.empty()) return;
    const int ligne = grDetail->currentRow();
    const QTableWidgetItem* cle = ligne >= 0 ? grDetail->item(ligne, cPeriode) : nullptr;
    // -1 stands for no current row or no key cell; the request still goes to Document().
    const std::int64_t periode = cle ? cle->text().toLongLong() : -1;
    try {
        auto document = dm_->Document(periode, Cote());
        // A null document means there is nothing to preview: the user gets a message and the
        // window stays as it is.
        if (!document) {
            MessageDlgQOR(dmMain()->GetMessageTexte(616), mtInformation, mbOKOnly, 0);
            return;
        }
        // Kept inside the try so that an error raised by the preview is reported like one raised
        // while building the document.
        apercu_(*document);
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(617), kClasse + QStringLiteral(".ActionReediterExecute"));
    }
}

void RegisterSubJournalRecapHistory() {
    TMainForm::RegisterOpener(QStringLiteral("ActionJournalDivRecap"), [](const ActionDef& action, TFormMode mode) {
        // fmNone opens no window; otherwise the call returns once the modal history is closed.
        if (mode == fmNone) return;
        TfrmVisuHistoJourDivRecap w(TMainForm::Instance());
        if (!action.windowCaption.isEmpty()) w.setWindowTitle(action.windowCaption);
        w.exec();
    });
}

}  // namespace qor::vavuv::closing
