// The pour ordre receipts' windows. No SQL here.
#include "ledrin/receipts/ui/pour_ordre_windows.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/receipts/receipts_report.h"
#include "ledrin/receipts/ui/receipt_detail_window.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::receipts {

// Shows the pour ordre receipts in a grid and starts viewing, changing, deleting and printing from
// there. RefreshData is the hub: it runs the query again, rebuilds ids_ in step with the grid rows
// and sets the buttons, while Courant turns the selected row back into a receipt id. The list is
// read again after a dialog or a deletion, since the data may have moved meanwhile. ShowCreate
// keeps a single window open, and the choice dialog, which starts on the receipts not allocated,
// decides which report is queried.
TfrmEditionEncaissementsPourOrdre::TfrmEditionEncaissementsPourOrdre(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEditionEncaissementsPourOrdre"));
    auto* l = new QVBoxLayout(this);
    rbAffectes = new QRadioButton(QString::fromUtf8("Encaissements pour ordre affectés"), this);
    rbNonAffectes = new QRadioButton(QString::fromUtf8("Encaissements pour ordre non affectés"), this);
    rbNonAffectes->setChecked(true);
    l->addWidget(rbNonAffectes);
    l->addWidget(rbAffectes);
    auto* b = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), this);
    b->addStretch();
    b->addWidget(ok);
    b->addWidget(annuler);
    l->addLayout(b);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmVisuEncaissementsPourOrdre::TfrmVisuEncaissementsPourOrdre(TdmMain& dm, const SessionContext& ctx,
                                                               QStringList etablissements, TFormMode mode, QWidget* parent)
    : QWidget(parent), main_(dm), dm_(std::make_unique<TdmEncaissementsPourOrdre>(dm, ctx)),
      etablissements_(std::move(etablissements)), mode_(mode) {
    setObjectName(QStringLiteral("frmVisuEncaissementsPourOrdre"));
    auto* l = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout;
    cbSelection = new QComboBox(this);
    cbSelection->addItems({QStringLiteral("Tout"), QString::fromUtf8("Un établissement")});
    cbSearch = new QComboBox(this);
    // Filled before the signals are connected, so that adding the items doesn't run the query once
    // per change.
    cbSearch->addItems(etablissements_);
    cbSearch->setVisible(false);
    haut->addWidget(cbSelection);
    haut->addWidget(cbSearch);
    haut->addStretch();
    l->addLayout(haut);
    grille = new QTableWidget(this);
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille->setSelectionMode(QAbstractItemView::SingleSelection);
    l->addWidget(grille);
    auto* b = new QHBoxLayout;
    btModifier = new QPushButton(QStringLiteral("&Modifier..."), this);
    btVisualiser = new QPushButton(QStringLiteral("Visualiser..."), this);
    btSupprimer = new QPushButton(QStringLiteral("&Supprimer"), this);
    btImprimer = new QPushButton(QStringLiteral("Im&primer..."), this);
    btActualiser = new QPushButton(QStringLiteral("A&ctualiser"), this);
    for (QPushButton* p : {btModifier, btVisualiser, btSupprimer, btImprimer, btActualiser}) b->addWidget(p);
    l->addLayout(b);
    // Hiding the buttons is not the sole guard: ouvrir and Supprimer test mode_ again.
    btSupprimer->setVisible(mode_ == fmReadWrite);
    btModifier->setVisible(mode_ == fmReadWrite);
    connect(btModifier, &QPushButton::clicked, this, guarded([this] { ouvrir(false); }));
    connect(btVisualiser, &QPushButton::clicked, this, guarded([this] { ouvrir(true); }));
    connect(grille, &QTableWidget::cellDoubleClicked, this, guarded([this](int, int) { ouvrir(mode_ != fmReadWrite); }));
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int i) {
                cbSearch->setVisible(i == 1);
                RefreshData();
            }));
    connect(cbSearch, &QComboBox::currentIndexChanged, this, guarded([this](int) { RefreshData(); }));
    connect(btSupprimer, &QPushButton::clicked, this, guarded([this] { Supprimer(); }));
    connect(btActualiser, &QPushButton::clicked, this, guarded([this] { RefreshData(); }));
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { ChoisirImpression(); }));
    // Comes last because it reads the combos and sets the buttons made above.
    RefreshData();
}

// The query is closed while dm_ still exists; the module itself goes with the members, after this
// body.
TfrmVisuEncaissementsPourOrdre::~TfrmVisuEncaissementsPourOrdre() { dm_->qrGrilleVisu.Close(); }

// Cuts the "code - name" lines down to their code, the first 8 characters: "0750002B - COLLEGE
// VOLTAIRE" gives "0750002B".
QStringList TfrmVisuEncaissementsPourOrdre::codes() const {
    QStringList r;
    for (const QString& e : etablissements_) r << e.left(8).trimmed();
    return r;
}

// Gives 0 when no row is current. The row number indexes ids_ directly, so the grid must keep the
// order in which RefreshData filled it; sorting it in place would return another receipt's id.
std::int64_t TfrmVisuEncaissementsPourOrdre::Courant() const {
    const int r = grille->currentRow();
    return r >= 0 && r < static_cast<int>(ids_.size()) ? ids_[static_cast<std::size_t>(r)] : 0;
}

void TfrmVisuEncaissementsPourOrdre::RefreshData() {
    // Read before ids_ and the grid are emptied, or the user's place in the list would be lost.
    const std::int64_t courant = Courant();
    const bool un = cbSelection->currentIndex() == 1;
    dm_->DefinirRequeteGrilleVisu(un ? 1 : 0, cbSearch->currentText().left(8).trimmed(), codes());
    auto& q = dm_->qrGrilleVisu;
    // The whole result is fetched first, because RecordCount sizes the grid before the rows are
    // walked.
    q.FetchAll();
    ids_.clear();
    grille->clear();
    grille->setColumnCount(6);
    grille->setHorizontalHeaderLabels({QStringLiteral("Etablissement"), QString::fromUtf8("Numéro"), QStringLiteral("Tireur"),
                                       QStringLiteral("Montant"), QStringLiteral("Compte d'origine"), QString::fromUtf8("Affecté")});
    grille->setRowCount(q.RecordCount());
    int r = 0;
    for (q.First(); !q.Eof(); q.Next(), ++r) {
        ids_.push_back(q.FieldByName(QStringLiteral("TROP_PERCU_ID")).AsLargeInt());
        grille->setItem(r, 0, new QTableWidgetItem(q.FieldByName(QStringLiteral("ETABLISSEMENT_ID")).AsString()));
        grille->setItem(r, 1, new QTableWidgetItem(q.FieldByName(QStringLiteral("NUMERO")).AsString()));
        grille->setItem(r, 2, new QTableWidgetItem(q.FieldByName(QStringLiteral("TIREUR")).AsString().trimmed()));
        grille->setItem(r, 3, new QTableWidgetItem(MontantToStr(q.FieldByName(QStringLiteral("MONTANT")).AsCurrency())));
        grille->setItem(r, 4, new QTableWidgetItem(q.FieldByName(QStringLiteral("NUMERO_COMPTE")).AsString().trimmed()));
        // The query tells allocation by a column that is NULL or not; its value doesn't matter.
        grille->setItem(r, 5, new QTableWidgetItem(q.FieldByName(QStringLiteral("A_LIGNES")).IsNull() ? QString()
                                                                                                   : QStringLiteral("Oui")));
    }
    grille->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // Falls back on the first row when the receipt that was current is gone, and on -1, no
    // selection, when the list is empty.
    int ligne = ids_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < ids_.size(); ++i)
        if (ids_[i] == courant) ligne = static_cast<int>(i);
    if (ligne >= 0) grille->selectRow(ligne);
    btSupprimer->setEnabled(mode_ == fmReadWrite && !ids_.empty());
    btModifier->setEnabled(mode_ == fmReadWrite && !ids_.empty());
    btVisualiser->setEnabled(!ids_.empty());
    btImprimer->setEnabled(!ids_.empty());
}

void TfrmVisuEncaissementsPourOrdre::ouvrir(bool lecture) {
    const std::int64_t id = Courant();
    if (id == 0 || (!lecture && mode_ != fmReadWrite)) return;
    TfrmDetailEncaissementPourOrdre d(*dm_, id, lecture, this);
    // The window's constructor has already warned when the receipt is gone or frozen; it is then
    // not run, but the list is still read again below.
    if (d.Pret()) {
        d.setWindowTitle(lecture ? QStringLiteral("Visualisation d'un encaissement pour ordre")
                                 : QStringLiteral("Modification d'un encaissement pour ordre"));
        ExecuterDialogue(d);
    }
    RefreshData();
}

void TfrmVisuEncaissementsPourOrdre::Supprimer() {
    const std::int64_t id = Courant();
    if (id == 0 || mode_ != fmReadWrite) return;
    // Zero means that deletion is allowed; any other value is the number of the message to show.
    // This is asked before the confirmation, so the user isn't questioned about a receipt that
    // can't be deleted.
    if (const int refus = dm_->ControlerSuppression(id)) {
        MessageDlgQOR(main_.GetMessageTexte(refus), mtWarning, mbOKOnly, 0);
        RefreshData();
        return;
    }
    if (MessageDlgQOR(main_.GetMessageTexte(254), mtConfirmation, mbYesNo, 0) != mrYes) return;
    // The deletion can still be refused after the first check, with either a message number or a
    // plain text.
    const Resultat r = dm_->Supprimer(id);
    if (!r.Ok()) MessageDlgQOR(r.message ? main_.GetMessageTexte(r.message) : r.texte, mtWarning, mbOKOnly, 0);
    RefreshData();
}

void TfrmVisuEncaissementsPourOrdre::Imprimer(bool affectes) {
    const bool un = cbSelection->currentIndex() == 1;
    Currency total;
    // The filter takes the code alone, while the subtitle below prints the whole "code - name"
    // text. The total is filled by this call and handed on to the report.
    auto q = RechercherDonneesReportPourOrdre(main_, affectes, un ? cbSearch->currentText().left(8).trimmed() : QString(),
                                              codes(), total);
    if (q->IsEmpty()) {
        MessageDlgQOR(affectes ? QString::fromUtf8("Il n'y a pas d'encaissement pour ordre affecté à imprimer")
                               : QString::fromUtf8("Il n'y a pas d'encaissement pour ordre non affecté à imprimer"),
                      mtWarning, mbOKOnly, 0);
        return;
    }
    auto etat = CreerEtatEncaissementsPourOrdre(*q, TEntetePage::Courant(), affectes,
                                                un ? QStringLiteral("ETABLISSEMENT : ") + cbSearch->currentText() : QString(),
                                                total);
    report::ui::preview(*etat, this);
}

void TfrmVisuEncaissementsPourOrdre::ChoisirImpression() {
    TfrmEditionEncaissementsPourOrdre choix(this);
    choix.setWindowTitle(QStringLiteral("Aperçu/impression des encaissements pour ordre"));
    if (ExecuterDialogue(choix) == QDialog::Accepted) Imprimer(choix.Affectes());
    RefreshData();
}

// Returns null without a main data module or with mode fmNone. A window already open is returned
// as it stands, with the caption and mode of its first opening.
TfrmVisuEncaissementsPourOrdre* TfrmVisuEncaissementsPourOrdre::ShowCreate(const QString& caption, TFormMode mode) {
    TdmMain* dm = dmMain();
    if (!dm || mode == fmNone) return nullptr;
    ChildWindowHost* host = CurrentChildWindowHost();
    if (auto* ouverte = FindChildWindow<TfrmVisuEncaissementsPourOrdre>()) {
        if (host) host->ShowChild(ouverte);
        return ouverte;
    }
    QStringList etabs;
    if (EtablissementsAccessibles) etabs = EtablissementsAccessibles->LignesCombo();
    auto* w = new TfrmVisuEncaissementsPourOrdre(*dm, ContexteSession(), etabs, mode);
    // The window deletes itself on closing, so the returned pointer is good only while it is open.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(caption);
    // Without a host, the window is shown on its own instead of inside the main window.
    if (host) host->AddChild(w);
    else w->show();
    return w;
}

void RegisterPourOrdreWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionEncaissementsPourOrdre"), [](const ActionDef& action, TFormMode mode) {
        TfrmVisuEncaissementsPourOrdre::ShowCreate(action.windowCaption, mode);
    });
}

}  // namespace qor::ledrin::receipts
