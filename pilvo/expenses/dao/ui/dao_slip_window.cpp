/*
 * Shows the slips of one origin as a tree beside a detail grid, and prints new or existing slips.
 * Each tree node carries an id: a slip's own, or one of two reserved values, -2 for the root and
 * -1 for the expenses still waiting. Tab changes, refreshes and new slips all end in
 * ReconstruireArbre, which reloads the tree for the current origin, restores a selection and calls
 * noeudChoisi. That method alone sets the title, grid, total and enabled actions from the selected
 * id. Printing is passed to the module as a callback, so the module controls when it takes place.
 */
#include "pilvo/expenses/dao/ui/dao_slip_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/server_log.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "pilvo/expenses/dao/dao_slip_report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::dao {

using T = QString;

namespace {

// kRoleId holds the slip id or a reserved value. kRoleMontant holds the amount already formatted
// as text, ready for the total label; the root has none.
constexpr int kRoleId = Qt::UserRole;
constexpr int kRoleMontant = Qt::UserRole + 1;

}  // namespace

TfrmVisuBordereauxDAO::TfrmVisuBordereauxDAO(int niveauAcces, QWidget* parent) : MergingChildWindow(parent), niveauAcces_(niveauAcces) {
    setObjectName(T("frmVisuBordereauxDAO"));
    TdmMain* dm = dmMain();
    if (!dm) throw EQorError(T("QOR non initialisée"));
    dm_ = std::make_unique<TdmBordereauxDAO>(*dm, ContexteSession());

    auto* principal = new QVBoxLayout(this);
    pcDocument = new QTabBar(this);
    pcDocument->setObjectName(T("pcDocument"));
    pcDocument->addTab(T("Menues Dépenses"));
    pcDocument->addTab(T("Dépenses Régisseur"));
    principal->addWidget(pcDocument);
    auto* separation = new QSplitter(this);
    auto* gauche = new QWidget(separation);
    auto* lg = new QVBoxLayout(gauche);
    lg->addWidget(new QLabel(T("Bordereaux"), gauche));
    tvMaitre = new QTreeWidget(gauche);
    tvMaitre->setObjectName(T("tvMaitre"));
    tvMaitre->setHeaderHidden(true);
    lg->addWidget(tvMaitre);
    auto* droite = new QWidget(separation);
    auto* ld = new QVBoxLayout(droite);
    lbTitre = new QLabel(droite);
    lbTitre->setObjectName(T("lbTitre"));
    ld->addWidget(lbTitre);
    DBGrilleDetail = new QTableWidget(droite);
    DBGrilleDetail->setObjectName(T("DBGrilleDetail"));
    DBGrilleDetail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrilleDetail->verticalHeader()->hide();
    ld->addWidget(DBGrilleDetail);
    lbTotal = new QLabel(droite);
    lbTotal->setObjectName(T("lbTotal"));
    ld->addWidget(lbTotal);
    principal->addWidget(separation, 1);

    ActionEditionBordereau = NewWindowAction(this, actions_, T("ActionEditionBordereau"), T("&Editer..."), T("Editer un nouveau bordereau"));
    ActionReEdition = NewWindowAction(this, actions_, T("ActionReEdition"), T("&Rééditer..."), T("Rééditer le bordereau"));
    ActionActualiser = NewWindowAction(this, actions_, T("ActionActualiser"), T("&Actualiser"), T("Actualiser"));
    ActionActualiser->setShortcut(QKeySequence(Qt::Key_F5));
    // "&Editer..." is offered only to read-write users.
    ActionEditionBordereau->setVisible(niveauAcces_ >= 3);
    MenuDocuments = new QMenu(T("D&ocuments des D.A.O."), this);
    // The menu takes the actions present in the list at this point; one added to actions_ later
    // would not appear in it.
    MenuDocuments->addActions(actions_);
    // Refreshing before the menu appears makes its enabled entries match the tree as just
    // reloaded.
    connect(MenuDocuments, &QMenu::aboutToShow, this, guarded([this] { ActionActualiserExecute(); }));
    connect(ActionEditionBordereau, &QAction::triggered, this, guarded([this] { ActionEditionBordereauExecute(); }));
    connect(ActionReEdition, &QAction::triggered, this, guarded([this] { ActionReEditionExecute(); }));
    connect(ActionActualiser, &QAction::triggered, this, guarded([this] { ActionActualiserExecute(); }));
    // QTabBar emits currentChanged when its first tab is added. Connecting only here keeps
    // ChoisirOnglet from running before tvMaitre and the actions exist.
    connect(pcDocument, &QTabBar::currentChanged, this, guarded([this](int i) { ChoisirOnglet(i); }));
    connect(tvMaitre, &QTreeWidget::currentItemChanged, this, guarded([this] { noeudChoisi(); }));
    SetHelpContext(357);
    ReconstruireArbre(-2);
}

TfrmVisuBordereauxDAO::~TfrmVisuBordereauxDAO() = default;

// Keeps a single window of this kind: an open one is shown again and returned, and the access
// level counts only when a new one is created. The result is null when that level is 0 or less.
TfrmVisuBordereauxDAO* TfrmVisuBordereauxDAO::ShowCreate(const QString& caption, int niveauAcces) {
    ChildWindowHost* host = CurrentChildWindowHost();
    if (auto* existant = FindChildWindow<TfrmVisuBordereauxDAO>()) {
        if (host) host->ShowChild(existant);
        return existant;
    }
    if (niveauAcces <= 0) return nullptr;
    try {
        auto* w = new TfrmVisuBordereauxDAO(niveauAcces);
        // The window deletes itself when closed, so a caller must not delete it or keep the
        // pointer beyond that.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowTitle(caption);
        host ? host->AddChild(w) : w->show();
        return w;
    } catch (const std::exception&) {
        // The constructor also throws when there is no main data module, and then there is no
        // server log to write to. The exception goes on to the caller either way.
        if (TdmMain* dm = dmMain())
            dm->ServerLogClient().AddMsgError(T("PILVO : Impossible d'ouvrir la fenêtre Bordereaux des Dépenses Avant Ordonnancement"),
                                              T("TfrmVisuBordereauxDAO.ShowCreate"));
        throw;
    }
}

QList<QAction*> TfrmVisuBordereauxDAO::ToolBarActions() const { return actions_; }
QList<QMenu*> TfrmVisuBordereauxDAO::OwnMenus() const { return {MenuDocuments}; }

// The first tab stands for origin "MN", the other for "RG". The selection returns to the root
// because a slip selected under one origin has no place in the other's tree.
void TfrmVisuBordereauxDAO::ChoisirOnglet(int onglet) {
    origine_ = onglet == 0 ? T("MN") : T("RG");
    SetHelpContext(onglet == 0 ? 357 : 358);
    ReconstruireArbre(-2);
}

// Rebuilds the tree and selects the node with the given id, or the root if none has it. With id
// 42, the node of slip 42 is selected if it is still listed; otherwise the selection falls back to
// the root and its list of slips.
void TfrmVisuBordereauxDAO::ReconstruireArbre(std::int64_t id) {
    // Clearing the tree and setting the current item would each emit currentItemChanged and load
    // the grid again. With signals blocked, the one explicit call at the end does it once, on the
    // finished tree.
    const QSignalBlocker bloque(tvMaitre);
    tvMaitre->clear();
    const TArbreBordereaux a = dm_->ConstruireArbreBordereaux(origine_);
    auto* racine = new QTreeWidgetItem(tvMaitre, {a.racine});
    racine->setData(0, kRoleId, QVariant::fromValue<qlonglong>(-2));
    QTreeWidgetItem* choisi = racine;
    for (const TNoeudBordereau& n : a.enfants) {
        auto* e = new QTreeWidgetItem(racine, {n.texte});
        e->setData(0, kRoleId, QVariant::fromValue<qlonglong>(n.bordereauId));
        e->setData(0, kRoleMontant, MontantToStr(n.montant));
        if (id != -2 && n.bordereauId == id) choisi = e;
    }
    racine->setExpanded(true);
    tvMaitre->setCurrentItem(choisi);
    noeudChoisi();
}

// Having no current item counts as being on the root.
std::int64_t TfrmVisuBordereauxDAO::noeudCourant() const {
    const QTreeWidgetItem* i = tvMaitre->currentItem();
    return i ? i->data(0, kRoleId).toLongLong() : -2;
}

void TfrmVisuBordereauxDAO::montrerDepenses(const std::vector<TDepenseDAO>& depenses) {
    // The first row decides for the whole list whether the "Régisseur" column is shown, so all
    // rows are expected to be of one type. An empty list gets the seven common columns.
    const bool regisseur = !depenses.empty() && depenses.front().type == QLatin1String("R");
    QStringList titres{T("Service"), T("Domaine"), T("Activite"), T("Compte"), T("Nature"), T("Montant"), T("Date de saisie")};
    if (regisseur) titres << T("Régisseur");
    DBGrilleDetail->clear();
    DBGrilleDetail->setColumnCount(static_cast<int>(titres.size()));
    DBGrilleDetail->setHorizontalHeaderLabels(titres);
    DBGrilleDetail->setRowCount(static_cast<int>(depenses.size()));
    for (int r = 0; r < static_cast<int>(depenses.size()); ++r) {
        const TDepenseDAO& d = depenses[static_cast<size_t>(r)];
        const QStringList cellules{d.codeService, d.codeDomaine, d.codeActivite, d.compte, d.nature, MontantToStr(d.montant),
                                   TexteDateExercice(d.dateSaisie), d.regisseur};
        // The row holds eight texts but the loop stops at the column count. With seven columns c
        // runs from 0 to 6, and the last text, d.regisseur at 7, is left out.
        for (int c = 0; c < DBGrilleDetail->columnCount(); ++c) {
            auto* item = new QTableWidgetItem(cellules.value(c));
            if (c == 5) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DBGrilleDetail->setItem(r, c, item);
        }
    }
}

// Brings the right-hand side in line with the selected node. A new slip can be printed only from
// the waiting node and an old one reprinted only from its own node, so at most one of the two
// actions is enabled.
void TfrmVisuBordereauxDAO::noeudChoisi() {
    const std::int64_t id = noeudCourant();
    const QTreeWidgetItem* item = tvMaitre->currentItem();
    if (id == -2) {
        lbTitre->setText(T("Bordereaux édités"));
        ActionEditionBordereau->setEnabled(false);
        ActionReEdition->setEnabled(false);
        lbTotal->hide();
        const auto bordereaux = dm_->VoirListeBordereaux(origine_);
        DBGrilleDetail->clear();
        DBGrilleDetail->setColumnCount(4);
        DBGrilleDetail->setHorizontalHeaderLabels({T("Bordereau"), T("Etat"), T("Montant"), T("Date")});
        DBGrilleDetail->setRowCount(static_cast<int>(bordereaux.size()));
        for (int r = 0; r < static_cast<int>(bordereaux.size()); ++r) {
            const TBordereauDAO& b = bordereaux[static_cast<size_t>(r)];
            // The state depends on dateMandatement alone: a valid date gives "Edité", a missing
            // one "A éditer". The date column shows another field, dateEdition.
            const QStringList cellules{QString::number(b.numero), b.dateMandatement.isValid() ? T("Edité") : T("A éditer"),
                                       MontantToStr(b.montant), TexteDateExercice(b.dateEdition)};
            for (int c = 0; c < 4; ++c) DBGrilleDetail->setItem(r, c, new QTableWidgetItem(cellules.value(c)));
        }
    } else if (id == -1) {
        lbTitre->setText(T("Dépenses en attente d'édition"));
        ActionEditionBordereau->setEnabled(true);
        ActionReEdition->setEnabled(false);
        lbTotal->hide();
        montrerDepenses(dm_->VoirListeDepensesEnAttente(origine_));
    } else {
        lbTitre->setText(T("Dépenses du bordereau ") + (item ? item->text(0) : QString()));
        ActionEditionBordereau->setEnabled(false);
        ActionReEdition->setEnabled(true);
        // The total is the text stored on the node when the tree was built; it is not summed from
        // the rows shown below it.
        lbTotal->setText(T("Total") + T("  ") + (item ? item->data(0, kRoleMontant).toString() : QString()));
        lbTotal->show();
        montrerDepenses(dm_->VoirListeDepensesBordereau(id));
    }
}

// Returns the answer of the preview, which the callbacks below hand on to the module. The
// signatories and the page heading are read again at each print.
bool TfrmVisuBordereauxDAO::imprimer(int numero, const std::vector<TDepenseDAO>& depenses) {
    const auto [ordonnateur, comptable] = dm_->LireSignataires();
    auto etat = CreerBordereauDAO(depenses, {origine_, numero, ordonnateur, comptable}, TEntetePage::Courant());
    return report::ui::preview(*etat, this);
}

void TfrmVisuBordereauxDAO::ActionEditionBordereauExecute() {
    const TResultatBordereau r =
        dm_->Editer(origine_, niveauAcces_, [this](int numero, const std::vector<TDepenseDAO>& d) { return imprimer(numero, d); });
    // After success the new slip is selected. When it was not printed, the tree returns to the
    // waiting expenses without a message; any other outcome first shows the module's reason.
    switch (r.issue) {
        case IssueBordereau::Edite:
            ReconstruireArbre(r.bordereauId);
            return;
        case IssueBordereau::NonImprime:
            ReconstruireArbre(-1);
            return;
        default:
            MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
            ReconstruireArbre(-1);
    }
}

void TfrmVisuBordereauxDAO::ActionReEditionExecute() {
    const std::int64_t id = noeudCourant();
    // Shuts out both reserved values, -2 and -1, since neither is a slip.
    if (id < 0) return;
    dm_->Reediter(id, [this](int numero, const std::vector<TDepenseDAO>& d) { return imprimer(numero, d); });
}

void TfrmVisuBordereauxDAO::ActionActualiserExecute() {
    // A fresh read: what other users committed meanwhile.
    dmMain()->RafraichirInstantane();
    // The current id is read before the tree is cleared, so the user stays on the same node if it
    // still exists.
    ReconstruireArbre(noeudCourant());
}

void RegisterDaoSlipWindows() {
    TMainForm::RegisterOpener(T("ActionDocumentDAO"), [](const ActionDef&, TFormMode mode) {
        // The form mode, cast to a number, becomes the access level: 0 or less opens no new
        // window, and 3 or more makes "&Editer..." visible.
        TfrmVisuBordereauxDAO::ShowCreate(T("Bordereaux des Dépenses Avant Ordonnancement"), static_cast<int>(mode));
    });
}

}  // namespace qor::pilvo::dao
