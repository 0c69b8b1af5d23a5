/*
 * Shows the pending receipts of one establishment over a period in a paged grid, opens them in the
 * detail dialog and prints the list. A change in the selection row ends in RefreshData, which
 * reads that row, has the data module open the query and hands it to the grid's data source. The
 * preview reads the same criteria but prepares its own list. remplissage_ is shared by the
 * handlers: while it is set, values the code puts in the combos and dates start no refresh, so
 * whoever sets it refreshes once afterwards.
 */
#include "ledrin/online_payments/ui/pending_receipts_window.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/grid_columns.h"
#include "framework/main_data_module.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "framework/user.h"
#include "ledrin/online_payments/online_reports.h"
#include "ledrin/online_payments/ui/receipt_dialogs.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::online_payments {

TfrmVisuEncaissementsTP::TfrmVisuEncaissementsTP(QWidget* parent)
    : TfrmModeleVisu(parent), dm_(std::make_unique<TdmEncaissementTP>(*dmMain(), ContexteSession())) {
    setObjectName(QStringLiteral("frmVisuEncaissementsTP"));
    SetHelpContext(11141);
    RetirerActions({ActionAjouter, ActionSupprimer});
    MenuPropre(QStringLiteral("Encaissements TP"));

    // The window's own selection row, above the grid.
    auto* pn = new QFrame(listArea());
    pn->setObjectName(QStringLiteral("pnSelectionEncaissements"));
    pn->setFrameShape(QFrame::StyledPanel);
    auto* rangee = new QHBoxLayout(pn);
    // Adds a label and its field to the row, so the order of the calls below is the order on
    // screen.
    const auto libelle = [&](const QString& texte, QWidget* champ) {
        auto* l = new QLabel(texte, pn);
        l->setBuddy(champ);
        rangee->addWidget(l);
        rangee->addWidget(champ);
    };
    cbEtablissement = new QComboBox(pn);
    cbEtablissement->setObjectName(QStringLiteral("cbEtablissement"));
    cbEtablissement->setMinimumContentsLength(40);
    // The width follows the 40 characters asked for above, not the longest establishment name,
    // which could otherwise stretch the window.
    cbEtablissement->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    dtpDebut = new TDateEdit(pn);
    dtpDebut->setObjectName(QStringLiteral("dtpDebut"));
    dtpFin = new TDateEdit(pn);
    dtpFin->setObjectName(QStringLiteral("dtpFin"));
    cbOrdre = new QComboBox(pn);
    cbOrdre->setObjectName(QStringLiteral("cbOrdre"));
    cbOrdre->addItems({QStringLiteral("Numéro d'encaissement"), QStringLiteral("Partie versante")});
    libelle(QStringLiteral("Etablissement"), cbEtablissement);
    libelle(QStringLiteral("Période"), dtpDebut);
    libelle(QStringLiteral("Au"), dtpFin);
    libelle(QStringLiteral("Tri"), cbOrdre);
    rangee->addStretch(1);
    if (auto* zone = qobject_cast<QBoxLayout*>(listArea()->layout())) zone->insertWidget(0, pn);

    remplissage_ = true;
    dtpDebut->setDate(aujourdhui());
    dtpFin->setDate(aujourdhui());
    remplissage_ = false;
    // Another establishment resets the whole period: the end returns to today and the start is
    // worked out again. The flag turns these date changes into a single refresh.
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (remplissage_) return;
                remplissage_ = true;
                dtpFin->setDate(aujourdhui());
                initialiserPeriode();
                remplissage_ = false;
                RefreshData();
            }));
    for (TDateEdit* d : {dtpDebut, dtpFin})
        connect(d, &QDateEdit::dateChanged, this, guarded([this] {
                    if (remplissage_) return;
                    // With a period of 1 to 5 March, moving the start to 10 March makes it 10 to
                    // 10 March; moving the end before the start brings it back to the start.
                    caler();
                    RefreshData();
                }));
    connect(cbOrdre, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (!remplissage_) RefreshData();
            }));
    // The establishments the user may access that hold pending receipts.
    QStringList lignes;
    try {
        for (const auto& e : dm_->EtablissementsEnAttente()) lignes << e.id + QStringLiteral(" - ") + e.patronyme;
    } catch (const std::exception& e) {
        // The error is logged and thrown again, so the window is not created without its
        // establishments.
        dmMain()->GetLog(419, QString::fromUtf8(e.what()), QStringLiteral("TfrmVisuEncaissementsTP.FormCreate"));
        throw;
    }
    // Also loads the grid for the first time.
    ChoisirEtablissements(lignes);
}

// The data source still points at a query obtained from dm_, which is destroyed just after this
// body and before the base class, so it is detached first.
TfrmVisuEncaissementsTP::~TfrmVisuEncaissementsTP() { dsGrilleVisu->SetDataset(nullptr); }

// The session's working date wins over the system clock when it is valid.
QDate TfrmVisuEncaissementsTP::aujourdhui() const {
    const SessionContext ctx = ContexteSession();
    return ctx.dateTravail.isValid() ? ctx.dateTravail : QDate::currentDate();
}

void TfrmVisuEncaissementsTP::caler() {
    if (dtpFin->date() >= dtpDebut->date()) return;
    // The earlier value is put back rather than false, because initialiserPeriode calls this with
    // the flag already set.
    const bool avant = remplissage_;
    remplissage_ = true;
    dtpFin->setDate(dtpDebut->date());
    remplissage_ = avant;
}

// Leaves the refresh to its callers. Without an establishment, or without a pending receipt, the
// start is today; a start later than the end pushes the end forward.
void TfrmVisuEncaissementsTP::initialiserPeriode() {
    const QString etab = etablissement();
    const QDate plusAncien = etab.isEmpty() ? QDate() : dm_->DebutPeriode(etab);
    const bool avant = remplissage_;
    remplissage_ = true;
    dtpDebut->setDate(plusAncien.isValid() ? plusAncien : aujourdhui());
    caler();
    remplissage_ = avant;
}

// Refilling the combo changes its current index, hence the flag. An empty list leaves no
// establishment, and RefreshData then returns without a query.
void TfrmVisuEncaissementsTP::ChoisirEtablissements(const QStringList& lignes) {
    remplissage_ = true;
    cbEtablissement->clear();
    cbEtablissement->addItems(lignes);
    dtpFin->setDate(aujourdhui());
    initialiserPeriode();
    remplissage_ = false;
    RefreshData();
}

QString TfrmVisuEncaissementsTP::etablissement() const {
    // "12 - Lycée A - Annexe" gives "12"; an empty combo gives an empty string.
    return cbEtablissement->currentText().section(QStringLiteral(" - "), 0, 0).trimmed();
}

void TfrmVisuEncaissementsTP::ouvrir(bool lecture) {
    const std::int64_t id = GetIdCourant();
    if (id <= 0) return;
    TfrmDetailEncaissementTP d(*dm_, etablissement(), id, lecture, this);
    // The dialog's constructor has already told the user why it cannot open.
    if (!d.Pret()) return;
    if (executerDetail) executerDetail(d);
    else d.exec();
    if (lecture) return;
    // Done after a cancel too; the row is then found again by its id, since its position may have
    // changed.
    RefreshData();
    Positionner(id);
}

void TfrmVisuEncaissementsTP::Modify() {
    // With read-only access the receipt is shown instead.
    ouvrir(FormMode() != fmReadWrite);
}

void TfrmVisuEncaissementsTP::View() { ouvrir(true); }

void TfrmVisuEncaissementsTP::RefreshData() {
    const QString etab = etablissement();
    if (etab.isEmpty()) return;
    // Read before the new query replaces the one the current row belongs to.
    const std::int64_t courant = GetIdCourant();
    try {
        // Index 1 is "Partie versante", so the order of the items added to cbOrdre matters.
        db::PagedQuery& q = dm_->OuvrirGrilleVisu(etab, dtpDebut->date(), dtpFin->date(), cbOrdre->currentIndex() == 1);
        dsGrilleVisu->SetDataset(&q);
        static const std::vector<TColonneGrille> colonnes = {
            {QStringLiteral("ENCAISSEMENT_TP_ID"), {}, 0, Qt::AlignLeft},
            {QStringLiteral("NUMERO"), QStringLiteral("Numéro"), 8, Qt::AlignRight},
            {QStringLiteral("TIREUR"), QStringLiteral("Partie versante"), 50, Qt::AlignLeft},
            {QStringLiteral("MONTANT"), QStringLiteral("Montant"), 16, Qt::AlignRight},
            {QStringLiteral("COMPTE_PAIEMENT"), QStringLiteral("Compte de paiement"), 16, Qt::AlignLeft},
            {QStringLiteral("DATE_SAISIE"), QStringLiteral("Date"), 10, Qt::AlignLeft},
            {QStringLiteral("ETAT"), QStringLiteral("Etat"), 18, Qt::AlignLeft}};
        AppliquerColonnes(DBGrid_VisuListe, dsGrilleVisu, colonnes);
        DBGrid_VisuListe->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    } catch (const std::exception& e) {
        dmMain()->GetLog(411, QString::fromUtf8(e.what()), QStringLiteral("TfrmVisuEncaissementsTP.RefreshData"));
        throw;
    }
    if (courant > 0) Positionner(courant);
}

void TfrmVisuEncaissementsTP::Preview() {
    const QString ligne = cbEtablissement->currentText();
    const QString etab = etablissement();
    if (etab.isEmpty()) return;
    auto lignes = PreparerListeEncaissements(*dmMain(), etab, dtpDebut->date(), dtpFin->date(),
                                             cbOrdre->currentIndex() == 1);
    // Turns "12 - Lycée A - Annexe" into "12", four spaces and "Lycée A - Annexe": everything
    // after the first separator is kept.
    auto etat = EditerListeEncaissements(*lignes, TEntetePage::Courant(),
                                         etab + QStringLiteral("    ") + ligne.section(QStringLiteral(" - "), 1));
    if (apercu) apercu(*etat);
    else report::ui::preview(*etat, this);
}

void RegisterPendingReceiptsWindow() {
    // The mode passed by the menu is ignored. Without a current user the access is fmNone and
    // nothing opens.
    TMainForm::RegisterOpener(QStringLiteral("ActionEncEnAttenteTP"), [](const ActionDef& action, TFormMode) {
        // The access is that of the cash office's pending receipts.
        const TFormMode mode =
            UtilisateurCourant ? UtilisateurCourant->GetNiveauAcces(QStringLiteral("ActionEncRegisseurAttente")) : fmNone;
        if (mode == fmNone) return;
        TfrmModeleVisu::ShowCreate<TfrmVisuEncaissementsTP>(
            action.windowCaption.isEmpty() ? QStringLiteral("Encaissements TP en attente") : action.windowCaption, mode,
            0);
    });
}

}  // namespace qor::ledrin::online_payments
