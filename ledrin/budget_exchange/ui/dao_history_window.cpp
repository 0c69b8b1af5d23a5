/*
 * Lists the expenses already sent, of one kind and over one period, and prints that list. Choosing
 * a kind resets both dates and then reads the rows; a date edited or picked, or the refresh
 * action, reads them with the dates as they stand. lignes_ holds the last rows read: the grid is
 * filled from it and the print takes the same rows, so the two agree. The constructor makes the
 * widgets and connections first, then sets the dates, then does the first reading, which needs
 * both dates.
 */
#include "ledrin/budget_exchange/ui/dao_history_window.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::budget_exchange {

TfrmVisuHistoriqueDao::TfrmVisuHistoriqueDao(QWidget* parent)
    : MergingChildWindow(parent), dm_(std::make_unique<TdmHistoriqueDao>(*dmMain(), ContexteSession())) {
    setObjectName(QStringLiteral("frmVisuHistoriqueDao"));
    setWindowTitle(QStringLiteral("Historique des dépenses avant ordonnancement"));
    cbType = new QComboBox(this);
    cbType->addItems({QStringLiteral("Diverses dépenses"), QStringLiteral("Menues dépenses")});
    edDebut = new QDateEdit(this);
    edFin = new QDateEdit(this);
    for (QDateEdit* e : {edDebut, edFin}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    Liste = new QTableWidget(0, 7, this);
    Liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Liste->setHorizontalHeaderLabels({QStringLiteral("Date de transfert"), QStringLiteral("Compte de paiement"),
                                      QStringLiteral("Montant"), QStringLiteral("Nature"), QStringLiteral("Service"),
                                      QStringLiteral("Compte par nature"), QStringLiteral("Commentaire")});
    Liste->setColumnWidth(2, 127);
    auto* selection = new QHBoxLayout;
    auto* lbSelection = new QLabel(QStringLiteral("&Sélectionner"), this);
    lbSelection->setBuddy(cbType);
    selection->addWidget(lbSelection);
    selection->addWidget(cbType);
    selection->addWidget(new QLabel(QStringLiteral("du"), this));
    selection->addWidget(edDebut);
    selection->addWidget(new QLabel(QStringLiteral("au"), this));
    selection->addWidget(edFin);
    selection->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(selection);
    layout->addWidget(Liste, 1);
    ActionImprimer = new QAction(QStringLiteral("&Imprimer..."), this);
    ActionImprimer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ActionActualiser = new QAction(QStringLiteral("A&ctualiser"), this);
    ActionActualiser->setShortcut(QKeySequence(Qt::Key_F5));
    connect(ActionImprimer, &QAction::triggered, this, guarded([this] { Print(); }));
    connect(ActionActualiser, &QAction::triggered, this, guarded([this] { RefreshData(); }));
    // Connected after addItems: the first item added to an empty combo box becomes current and
    // emits this signal, which would read the list before the dates are set.
    connect(cbType, &QComboBox::currentIndexChanged, this, guarded([this](int i) { ChangerType(i); }));
    connect(edDebut, &QDateEdit::editingFinished, this, guarded([this] { RefreshData(); }));
    connect(edFin, &QDateEdit::editingFinished, this, guarded([this] { RefreshData(); }));
    // A day picked in the drop-down calendar is the date chosen: the list follows at once. Queued, so
    // the field holds the picked day when the list is read again.
    for (QDateEdit* e : {edDebut, edFin})
        connect(e->calendarWidget(), &QCalendarWidget::clicked, this,
                guarded([this](QDate) { RefreshData(); }), Qt::QueuedConnection);
    for (QAction* a : {ActionImprimer, ActionActualiser}) {
        // The keys answer only while the focus is in this window or a child of it, so two open
        // windows that both use F5 do not compete for it.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    // The list windows' own menu, disabled as theirs is: it stands in the main window's menu bar
    // while the window is active, never inside the window.
    auto* menus = new QMenuBar(this);
    menus->hide();
    QMenu* menuSelection = menus->addMenu(QStringLiteral("Selection"));
    menuSelection->addActions({ActionImprimer, ActionActualiser});
    menuSelection->setEnabled(false);
    Liste->setContextMenuPolicy(Qt::ActionsContextMenu);
    Liste->addActions({ActionImprimer, ActionActualiser});
    SetHelpContext(622);
    reinitialiserDates();
    RefreshData();
}

TfrmVisuHistoriqueDao::~TfrmVisuHistoriqueDao() = default;

// One window at a time: an open one is shown again and returned as it stands, without the new
// caption. Otherwise fmNone gives null, so callers must accept a null result.
TfrmVisuHistoriqueDao* TfrmVisuHistoriqueDao::ShowCreate(const QString& caption, TFormMode mode) {
    ChildWindowHost* host = CurrentChildWindowHost();
    if (auto* existant = FindChildWindow<TfrmVisuHistoriqueDao>()) {
        if (host) host->ShowChild(existant);
        return existant;
    }
    if (mode == fmNone) return nullptr;
    auto* w = new TfrmVisuHistoriqueDao(nullptr);
    if (!caption.isEmpty()) w->setWindowTitle(caption);
    host ? host->AddChild(w) : w->show();
    return w;
}

QList<QAction*> TfrmVisuHistoriqueDao::ToolBarActions() const { return {ActionImprimer, ActionActualiser}; }

// Reads cbType for the start date, so the combo box must already hold the kind wanted; the end is
// the session's working date.
void TfrmVisuHistoriqueDao::reinitialiserDates() {
    const QSignalBlocker a(edDebut), b(edFin);
    edDebut->setDate(dm_->RechercherDateDebut(cbType->currentIndex()));
    edFin->setDate(ContexteSession().dateTravail);
}

// The index passed is not needed: cbType already holds the new one when it emits the signal. The
// dates come first because the reading uses them as its bounds.
void TfrmVisuHistoriqueDao::ChangerType(int) {
    reinitialiserDates();
    RefreshData();
}

void TfrmVisuHistoriqueDao::RefreshData() {
    // Equal dates pass and give a period of one day. With a start of 10/03 and an end of 05/03,
    // the user is warned, both dates are reset, and the reading goes on with the new period.
    if (edDebut->date() > edFin->date()) {
        MessageDlgQOR(QStringLiteral("La date de fin doit obligatoirement être égale ou postérieure à la date de début !"),
                      mtWarning, mbOKOnly, 0);
        reinitialiserDates();
    }
    try {
        // A failed reading is logged and leaves an empty list, not the rows of the previous choice
        // under the new dates; Print then finds nothing to print and says so.
        lignes_ = dm_->SelectionnerHistorique(cbType->currentIndex(), edDebut->date(), edFin->date());
    } catch (const std::exception& e) {
        dmMain()->Log('E', QStringLiteral("LEDRIN : erreur à l'ouverture de la requête qrGrilleVisu ") +
                               QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmVisuHistoriqueDao.RefreshData"));
        lignes_.clear();
    }
    Liste->setRowCount(0);
    for (int r = 0; r < static_cast<int>(lignes_.size()); ++r) {
        const TLigneHistoriqueDAO& l = lignes_[static_cast<std::size_t>(r)];
        // Same order as the seven headers set in the constructor. A column added or moved must
        // change there, here and in the loop's bound, and the amount must stay in column 2.
        const QString v[] = {l.dateTransfert.toString(QStringLiteral("dd/MM/yyyy")), l.numComptePaiement,
                             MontantToStr(l.credit), l.nature, l.serviceCode, l.numCompteNature, l.commentaire};
        Liste->insertRow(r);
        for (int c = 0; c < 7; ++c) Liste->setItem(r, c, new QTableWidgetItem(v[c]));
        // Must follow the loop: item() gives null until setItem has filled the cell.
        Liste->item(r, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TfrmVisuHistoriqueDao::Print() {
    if (lignes_.empty()) {
        MessageDlgQOR(QStringLiteral("Aucune dépense avant ordonnancement à éditer"), mtWarning, mbOKOnly, 0);
        return;
    }
    auto etat = CreerEtatHistoriqueDAO(lignes_, TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId),
                                       cbType->currentIndex(), edDebut->date(), edFin->date());
    report::ui::preview(*etat, this);
    // Comes after the preview, so the report is made from the rows that were on the screen when
    // the print was asked for.
    RefreshData();
}

}  // namespace qor::ledrin::budget_exchange
