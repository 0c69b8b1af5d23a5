// The concordance window over TdmConcordance.
#include "ledrin/closing/handover/ui/concordance_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/session.h"
#include "platform/db/db_error.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::handover {

namespace {

// Shows mirror account pairs in a grid of its own and decides whether their statement may be
// printed. RefreshData loads the pairs through dm_, fills the rows and keeps the overall verdict
// in concordant_. dsGrilleVisuDataChange combines that flag with the form mode to enable Editer,
// and Print goes no further while the action is disabled. Print can also withdraw the verdict when
// the data module refuses the statement, so the flag holds until the next load or refusal. Amounts
// go through this helper, which turns a zero balance into an empty cell.
QString solde(Currency montant) { return montant == Currency() ? QString() : MontantToStr(montant); }

}  // namespace

TfrmVisuConcordance::TfrmVisuConcordance(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuConcordance"));
    SetHelpContext(635);
    // dmMain() is dereferenced here, so the main data module must exist before the window is
    // built; the menu opener tests it first.
    dm_ = std::make_unique<TdmConcordance>(*dmMain(), ContexteSession());
    // The establishment in the selection panel, the template's choices hidden.
    for (QWidget* w : {static_cast<QWidget*>(cbSelection), static_cast<QWidget*>(cbSearch),
                       static_cast<QWidget*>(cbTri), static_cast<QWidget*>(edAtteindre),
                       static_cast<QWidget*>(lbSelection), static_cast<QWidget*>(lbTri),
                       static_cast<QWidget*>(lbAtteindre)})
        w->hide();
    // The cast is unchecked: the template's list area must keep a vertical box layout, since the
    // establishment row is inserted at its top and the grid added at its end.
    auto* l = static_cast<QVBoxLayout*>(listArea()->layout());
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(new QLabel(QStringLiteral("Etablissement"), listArea()));
    edEtablissement = new QLineEdit(listArea());
    edEtablissement->setReadOnly(true);
    ligne->addWidget(edEtablissement, 1);
    l->insertLayout(0, ligne);
    DBGrid_VisuListe->hide();
    sgVisu = new TVeskStringGrid(listArea());
    // Columns 0 to 2 hold the annexe account, its debit and its credit; 3 to 5 hold the same for
    // the main budget. RefreshData writes by these indexes, so a moved heading needs its SetCells
    // call moved too.
    sgVisu->SetColCount(6);
    sgVisu->setHorizontalHeaderLabels({QStringLiteral("Comptes budget(s) annexe(s)"), QStringLiteral("Solde débiteur"),
                                       QStringLiteral("Solde créditeur"), QStringLiteral("Comptes budget principal"),
                                       QStringLiteral("Solde débiteur"), QStringLiteral("Solde créditeur")});
    sgVisu->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgVisu->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgVisu->horizontalHeader()->setMinimumSectionSize(64);
    // Only column 3 stretches. The others start at 240 + 4 × 110 = 680 pixels and column 3 takes
    // what remains, never less than the 64 set above.
    sgVisu->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    sgVisu->setColumnWidth(0, 240);
    for (int c : {1, 2, 4, 5}) sgVisu->setColumnWidth(c, 110);
    l->addWidget(sgVisu, 1);
    ActionImprimer->setText(QStringLiteral("&Editer"));
    MenuPropre(QStringLiteral("Concordance"), {ActionImprimer, ActionActualiser});
    // The grid shown is this one, not the template's hidden list: the pop-up menu goes with it.
    sgVisu->setContextMenuPolicy(Qt::ActionsContextMenu);
    sgVisu->addActions({ActionImprimer, ActionActualiser});
}

TfrmVisuConcordance::~TfrmVisuConcordance() = default;

TfrmVisuConcordance* TfrmVisuConcordance::ShowCreate(const QString& caption, TFormMode mode) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuConcordance>(caption, mode, 0);
    // The constructor leaves the grid unfilled, so the first load happens here, once creation has
    // given a window; a null result is handed back to the caller.
    if (w) w->RefreshData();
    return w;
}

// Runs after each load and after a refused print. The four editing actions are hidden whatever the
// mode, as the statement is only read here; in a mode other than the two tested, the pairs can be
// seen but not printed.
void TfrmVisuConcordance::dsGrilleVisuDataChange() {
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer, ActionVisualiser}) {
        a->setEnabled(false);
        a->setVisible(false);
    }
    ActionImprimer->setEnabled(concordant_ && (FormMode() == fmReadWrite || FormMode() == fmModifyOnly));
}

// The load and the filling share one try block, and concordant_ takes the new verdict only after
// the last row is written. A failure at any point sets it to false, so an earlier favourable
// verdict can't keep Editer enabled over a half-filled grid.
void TfrmVisuConcordance::RefreshData() {
    try {
        edEtablissement->setText(EtablissementCourant ? EtablissementCourant->ETABLISSEMENT_ID + QStringLiteral(" - ") +
                                                            EtablissementCourant->PATRONYME
                                                      : ContexteSession().etablissementId);
        dmMain()->RafraichirInstantane();
        bool tous = false;
        const std::vector<TConcordance> lignes = dm_->ChargerConcordance(&tous);
        // Row 0 is kept for the headings, hence the extra row and r starting at 1: three pairs
        // give a count of 4 and fill rows 1 to 3, while no pair leaves a count of 1.
        sgVisu->SetRowCount(static_cast<int>(lignes.size()) + 1);
        int r = 1;
        for (const TConcordance& c : lignes) {
            sgVisu->SetCells(0, r, c.compteEtJum + QStringLiteral(" - ") + c.patronymeEtJum);
            // The first argument of CalculerSolde picks the side: 0 feeds the debit column, 1 the
            // credit column. The same pair of calls serves the main budget in columns 4 and 5.
            sgVisu->SetCells(1, r, solde(CalculerSolde(0, c.debitEtJum, c.creditEtJum)));
            sgVisu->SetCells(2, r, solde(CalculerSolde(1, c.debitEtJum, c.creditEtJum)));
            sgVisu->SetCells(3, r, c.compteSupport + QStringLiteral(" - ") + c.libelleCompteSupport);
            sgVisu->SetCells(4, r, solde(CalculerSolde(0, c.debitSupport, c.creditSupport)));
            sgVisu->SetCells(5, r, solde(CalculerSolde(1, c.debitSupport, c.creditSupport)));
            ++r;
        }
        concordant_ = tous;
    } catch (const std::exception& e) {
        concordant_ = false;
        dmMain()->Log('E', QStringLiteral("Erreur lors du rafraîchissement de la grille.") + QLatin1Char('\r') +
                               QString::fromUtf8(e.what()),
                      QStringLiteral("RefreshData"));
        MessageDlgQOR(QStringLiteral("Erreur lors du rafraîchissement de la grille."), mtError, mbOKOnly, 0);
    }
    // Placed after the catch so that success and failure both bring the actions in line with
    // concordant_.
    dsGrilleVisuDataChange();
}

void TfrmVisuConcordance::Print() {
    if (!ActionImprimer->isEnabled()) return;
    try {
        const TEntetePage entete = TEntetePage::Courant();
        // A preview set on the window wins; otherwise the report opens on screen with this window
        // as parent.
        const ledger::TApercu voir = apercu ? apercu : ledger::TApercu([this](report::Report& r) { report::ui::preview(r, this); });
        if (!dm_->EditerConcordance(entete, voir)) {
            MessageDlgQOR(QStringLiteral("Impossible d'éditer l'état de concordance car la cohérence n'est pas vérifiée."),
                          mtWarning, mbOKOnly, 0);
            // The refusal overrides the verdict of the last load: Editer is disabled at once, the
            // rows stay as displayed, and only a new RefreshData can enable it again.
            concordant_ = false;
            dsGrilleVisuDataChange();
        }
    } catch (const std::exception& e) {
        dmMain()->Log('E', QStringLiteral("Erreur lors du rafraîchissement de la grille.") + QLatin1Char('\r') +
                               QString::fromUtf8(e.what()),
                      QStringLiteral("EditerConcordance"));
        // The pointer form of dynamic_cast gives null on a mismatch instead of throwing, so both
        // types can be tested in turn. A conflict or a duplicate key gets the message about
        // another user's change, anything else the general one. concordant_ is untouched here, so
        // the user can try again.
        const bool conflit = dynamic_cast<const db::DbConflict*>(&e) || dynamic_cast<const db::DbDuplicateKey*>(&e);
        MessageDlgQOR(conflit ? QStringLiteral("Les informations que vous manipulez ont été modifiées par un autre "
                                               "utilisateur et ne peuvent pas être sauvegardées.")
                              : QStringLiteral("Une erreur est survenue lors de l'édition de l'état de concordance."),
                      mtError, mbOKOnly, 0);
    }
}

}  // namespace qor::ledrin::handover
