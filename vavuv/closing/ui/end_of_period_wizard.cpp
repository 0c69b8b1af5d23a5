/*
 * Leads the user through closing a period for one side of the régie, receipts or advances. Leaving
 * the first page opens the closing in dm_; the regularisation, the recapitulative sub-journal, the
 * statements and the transfer list then all work on that open closing until Executer calls
 * Terminer. ControlePage checks a page before it is left, and ChangementPage sets up the page
 * reached. The flags regularise_, recapImprime_ and relevesOuverts_ hold "Suivant" back until each
 * step is done. Returning to the first page rolls the closing back and starts again.
 */
#include "vavuv/closing/ui/end_of_period_wizard.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "platform/report/ui/preview_dialog.h"
#include "vavuv/closing/ui/statement_windows.h"
#include "vavuv/operations/ui/operation_dialog.h"
#include "vavuv/shell/start_checks.h"

namespace qor::vavuv::closing {

namespace {

// Decodes the literal as UTF-8, which keeps the accented letters; the literals passed in therefore
// have to be stored as UTF-8.
QString L(const char* t) { return QString::fromUtf8(t); }
const QString kClasse = QStringLiteral("TfrmAssistFinPeriode");
const QString kNonFaite = QStringLiteral("Fin de période non effectuée.");

// Pages are numbered in the order of these calls, which has to match the pg constants used with
// setCurrentIndex and setTabVisible. layout is written without a test, so a caller has to pass
// one; libelle may be left null when the text never changes.
QWidget* page(QTabWidget* pages, const QString& texte, QVBoxLayout** layout, QLabel** libelle = nullptr) {
    auto* p = new QWidget(pages);
    auto* l = new QVBoxLayout(p);
    auto* label = new QLabel(texte, p);
    label->setWordWrap(true);
    l->addWidget(label);
    *layout = l;
    if (libelle) *libelle = label;
    pages->addTab(p, QString());
    return p;
}

}  // namespace

TfrmAssistFinPeriode::TfrmAssistFinPeriode(QWidget* owner)
    : TfrmModeleAssistant(owner),
      racine(RepTransfert),
      dm_(std::make_unique<TdmAssistFinPeriode>(*dmMain(), ContexteVavuv(RegieCourante()), RegieCourante())),
      recap_(std::make_unique<TdmHistoJourDivRecap>(*dmMain(), ContexteVavuv(RegieCourante()), RegieCourante())) {
    setObjectName(QStringLiteral("frmAssistFinPeriode"));
    QVBoxLayout* l = nullptr;
    QWidget* p0 = page(pcReception, QString(), &l);
    auto* type = new QGroupBox(QStringLiteral("Type de régie"), p0);
    auto* lt = new QVBoxLayout(type);
    lt->addWidget(new QLabel(L("Cet assistant va vous guider pour effectuer une fin de période de la régie."), type));
    rbRecettes = new QRadioButton(QStringLiteral("de recettes"), type);
    rbAvances = new QRadioButton(QStringLiteral("d'avances"), type);
    lt->addWidget(rbRecettes);
    lt->addWidget(rbAvances);
    l->addWidget(type);
    lbJournal = new QLabel(p0);
    lbJournal->setWordWrap(true);
    l->addWidget(lbJournal);
    l->addStretch();
    QWidget* p1 = page(pcReception, QString(), &l, &lbRegularisation);
    btRegulariser = new QPushButton(QStringLiteral("Régulariser"), p1);
    l->addWidget(btRegulariser);
    l->addStretch();
    QWidget* pj = page(pcReception, L("Cliquez sur Editer, pour obtenir l'édition du journal divisionnaire récapitulatif."), &l);
    btEditeRecap = new QPushButton(QStringLiteral("Editer"), pj);
    btEditeRecap->setObjectName(QStringLiteral("btEditeRecap"));
    l->addWidget(btEditeRecap);
    l->addStretch();
    QWidget* p2 = page(pcReception, L("Cliquez sur Editer, pour obtenir l'édition des relevés périodiques."), &l);
    btReleves = new QPushButton(QStringLiteral("Editer"), p2);
    l->addWidget(btReleves);
    l->addStretch();
    QWidget* p3 = page(pcReception, QString(), &l, &lbTransfert);
    auto* ld = new QHBoxLayout;
    edDossier = new QLineEdit(p3);
    btParcourir = new QPushButton(QStringLiteral("Parcourir"), p3);
    ld->addWidget(edDossier);
    ld->addWidget(btParcourir);
    l->addLayout(ld);
    l->addStretch();
    QWidget* p4 = page(pcReception, L("Cliquez sur Imprimer, pour visualiser et éditer une liste du contenu du transfert de la période."), &l);
    btImprimer = new QPushButton(QStringLiteral("Imprimer"), p4);
    l->addWidget(btImprimer);
    l->addWidget(new QLabel(QStringLiteral("Cliquez sur Terminer pour effectuer le transfert."), p4));
    l->addStretch();
    page(pcReception, QString(), &l, &lbResultat);
    l->addStretch();
    // Listening to one button is enough: the two are exclusive, so switching between them toggles
    // rbAvances either way. The page test ignores toggles raised while another page is current.
    connect(rbAvances, &QRadioButton::toggled, this, guarded([this] {
                if (pcReception->currentIndex() == pgType) avertirJournal();
            }));
    connect(btRegulariser, &QPushButton::clicked, this, guarded([this] { btRegulariserClick(); }));
    connect(btReleves, &QPushButton::clicked, this, guarded([this] { btRelevesClick(); }));
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { btImprimerClick(); }));
    connect(btEditeRecap, &QPushButton::clicked, this, guarded([this] { btEditeRecapClick(); }));
    // Cancelling leaves the typed folder as it was. The choice is not checked here but by
    // ControlePage, when the user presses "Suivant".
    connect(btParcourir, &QPushButton::clicked, this, guarded([this] {
                fdRepCG->SetTitle(L("Parcourir à la recherche d'un dossier"));
                fdRepCG->SetText(L("Sélectionnez le dossier de transfert"));
                fdRepCG->SetDirectory(edDossier->text());
                if (fdRepCG->Execute()) edDossier->setText(fdRepCG->Directory());
            }));
    {
        // Blocking the signal leaves a single run of the page handler, the explicit one that
        // follows.
        const QSignalBlocker bloque(pcReception);
        pcReception->setCurrentIndex(pgType);
    }
    // This reaches ChangementPage for pgType, which uses the radio buttons, lbJournal and dm_, so
    // it has to stay after all the widgets are created. It also gives the radio buttons their
    // first state.
    pcReceptionChange();
}

// Rolls back a closing left open, while dm_ is still alive.
TfrmAssistFinPeriode::~TfrmAssistFinPeriode() { dm_->Abandonner(); }

// When neither side is enabled, the first test is false, so the rule is not queried and the label
// is cleared.
void TfrmAssistFinPeriode::avertirJournal() {
    // Said as the wizard opens, for the side chosen: "Suivant" refuses it again with the other checks.
    const bool aEditer = (rbRecettes->isEnabled() || rbAvances->isEnabled()) && !dm_->RG03_AttenteJournal(cote());
    lbJournal->setText(aEditer ? dmMain()->GetMessageTexte(592) : QString());
}

// Nothing is opened in the database's closing before the wizard shows: dm_->Ouvrir() runs when the
// first page is left. Abandonner is called after exec() whatever the result.
int TfrmAssistFinPeriode::ShowCreateModal(const QString& caption) {
    auto wizard = std::make_unique<TfrmAssistFinPeriode>(nullptr);
    wizard->setWindowTitle(caption);
    const int resultat = wizard->exec();
    wizard->DataModule().Abandonner();
    return resultat;
}

// Runs on arrival at a page, forwards or backwards, and decides there whether "Suivant" is
// enabled.
void TfrmAssistFinPeriode::ChangementPage(int p) {
    if (resterSurEnvoi_) {
        // The template moves on after "Terminer"; a failure that kept the closing open comes back.
        resterSurEnvoi_ = false;
        // The flag is cleared before GoToPage, so that the page change this causes takes the
        // ordinary path below. Without this return, pgFin would announce a closing that is still
        // open.
        if (p == pgFin) {
            GoToPage(pgEnvoi);
            return;
        }
    }
    // avant_ is set by ControlePage and used up here, so it describes one move only; a later step
    // back then reads false.
    const bool avant = avant_;
    avant_ = false;
    SetHelpContext(861 + p);
    const int type = dm_->Regie().typeHabilitation;
    switch (p) {
    case pgType:
        // Coming back here undoes the closing: the next "Suivant" writes it anew.
        dm_->Abandonner();
        recapImprime_ = false;
        // Type 0 allows receipts, 1 allows advances, 2 allows both with receipts preselected, and
        // 3 allows neither and also disables "Suivant".
        rbRecettes->setEnabled(type == 0 || type == 2);
        rbAvances->setEnabled(type == 1 || type == 2);
        if (type == 1)
            rbAvances->setChecked(true);
        else
            rbRecettes->setChecked(true);
        btNext->setEnabled(type != 3);
        relevesOuverts_ = false;
        // Called explicitly because setChecked emits no toggled signal when the button already has
        // that state, for example on first opening with receipts selected.
        avertirJournal();
        break;
    case pgRegularisation:
        lbRegularisation->setText(cote() == cpAvances ? L("Vous devez effectuer la régularisation des dépenses de la période.")
                                                      : L("Vous devez effectuer la régularisation des recettes de la période."));
        btRegulariser->setEnabled(true);
        // Arriving forwards, the user has to save the regularisation first; coming back from a
        // later page, "Suivant" is open at once.
        btNext->setEnabled(!avant || regularise_);
        break;
    case pgJournal:
        // False after a regularisation has been saved again, so stepping back and changing it
        // means printing the sub-journal again.
        btNext->setEnabled(recapImprime_);
        break;
    case pgReleves:
        // The statements are looked at before the period goes on to its sending.
        btNext->setEnabled(relevesOuverts_);
        break;
    case pgTransfert:
        lbTransfert->setText(cote() == cpAvances ? L("Vous devez informer l'ordonnateur du travail réalisé pendant la période.")
                                                 : L("Vous devez informer l'agent comptable du travail réalisé pendant la période."));
        // The default is put back on each arrival at this page. A refused "Suivant" does not
        // change page, so the text being corrected is kept.
        edDossier->setText(dm_->DossierParDefaut(racine));
        break;
    case pgFin:
        // The label doubles as the failure mark: Executer writes kNonFaite into it when the
        // closing failed, and any other content, such as the initial empty text, is replaced by
        // the success message for the chosen side.
        if (lbResultat->text() != kNonFaite)
            lbResultat->setText(cote() == cpAvances ? L("La fin de la période de la régie d'avances est correctement effectuée.")
                                                    : L("La fin de la période de la régie de recettes est correctement effectuée."));
        break;
    default: break;
    }
}

// Returning false keeps the user on the page. Pages other than pgType and pgTransfert have no
// check here.
bool TfrmAssistFinPeriode::ControlePage(int p) {
    avant_ = true;
    if (p == pgType) {
        try {
            // Opens the closing that the following pages read and write. It has to come before the
            // lines below, which ask about the period through dm_. A refusal is shown and the page
            // stays; other exceptions go up to the caller.
            dm_->Ouvrir(cote());
        } catch (const EFinPeriodeRefusee& e) {
            MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
            return false;
        }
        // A regularisation from an earlier run went with its rollback, so this run starts from a
        // blank group, and the first click adds instead of modifying.
        regularise_ = false;
        regularisation_ = operations::TGroupeOperation();
        // Nothing to regularise: the page is left out of this run.
        pcReception->setTabVisible(pgRegularisation, !dm_->RG1_DonneesRegularisation(cote()).isZero());
        // Nor is the recapitulative sub-journal's when the period has nothing it would print.
        recapImprime_ = false;
        // Preparer's answer decides the page: false hides it, and "Suivant" then never waits for a
        // print that has no content.
        pcReception->setTabVisible(pgJournal, recap_->Preparer(dm_->PeriodeId(), cote()));
        return true;
    }
    if (p == pgTransfert) {
        // The callback is used to ask whether a folder should be created; creerDossier, when set,
        // answers in place of the message box.
        const ControleDossier c = TdmAssistFinPeriode::ControlerDossier(
            edDossier->text(), [this](const QString& question) {
                if (creerDossier) return creerDossier(question);
                return MessageDlgQOR(question, mtConfirmation, mbYesNo, 0) == mrYes;
            });
        // The box takes the folder as the check returned it, before any outcome is handled,
        // because Executer later reads the destination from this box.
        edDossier->setText(c.dossier);
        if (c.etat == EtatDossier::Cree) return false;  // found by the next "Suivant"
        if (c.etat == EtatDossier::Refuse) {
            MessageDlgQOR(c.message, mtWarning, mbOKOnly, 0);
            return false;
        }
        return true;
    }
    return true;
}

// The first save uses fmAjout; once regularise_ is true, a further click uses fmModification on
// the same group, so a second regularisation is not added. A dialog left without saving changes no
// flag.
void TfrmAssistFinPeriode::btRegulariserClick() {
    regularisation_.Groupe = TdmAssistFinPeriode::GroupeRegularisation(cote());
    const TFormAcces mode = regularise_ ? fmModification : fmAjout;
    // The dialog saves through the wizard's own module: into the closing's transaction.
    const int r = regulariser ? regulariser(dm_->Operations(), mode, regularisation_)
                              : operations::TfrmDetailOperationVavuv::ShowCreateModal(dm_->Operations(), 2, mode,
                                                                                       regularisation_, this);
    if (r != 1) return;  // 1: saved
    regularise_ = true;
    recapImprime_ = false;  // the handover changed: the sub-journal printed before is out of date
    btNext->setEnabled(true);
}

// The step counts as done once the dialog has returned, whether or not a statement was printed. If
// opening it throws, the flag and the button stay as they were.
void TfrmAssistFinPeriode::btRelevesClick() {
    TfrmDetailRelevesPeriodiques::ShowCreateModal(
        dm_->Releves(), L("Sélection et édition des relevés périodiques"), cote(), 8641, dm_->PeriodeId(),
        [this](report::Report& r) { report::ui::preview(r, this); }, executerReleves);
    relevesOuverts_ = true;
    btNext->setEnabled(true);
}

void TfrmAssistFinPeriode::btEditeRecapClick() {
    // Read now, inside the closing's transaction: the period being closed and its regularisation.
    try {
        // The flag takes what Imprimer returns, so opening the preview is not enough in itself. An
        // exception sets it to false even if an earlier print had succeeded.
        recapImprime_ = recap_->Imprimer(dm_->PeriodeId(), cote(), [this](report::Report& r) {
            if (apercuRecap)
                apercuRecap(r);
            else
                report::ui::preview(r, this);
        });
    } catch (const std::exception& e) {
        recapImprime_ = false;
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(617), kClasse + QStringLiteral(".btEditeRecapClick"));
    }
    btNext->setEnabled(recapImprime_);
}

void TfrmAssistFinPeriode::btImprimerClick() {
    // The list of the set about to be sent, read inside the closing's transaction; it gates nothing.
    auto liste = dm_->Transferts().EditerTransfert(dm_->PeriodeId(), cote());
    // Without a list there is nothing to preview, and the user can still press "Terminer".
    if (!liste) return;
    if (apercuListe)
        apercuListe(*liste);
    else
        report::ui::preview(*liste, this);
}

// There are four outcomes. Terminer returns: the period is closed, even when r.place is false. It
// refuses: the result page shows the failure. It throws with the closing still open: the user is
// brought back to pgEnvoi. It throws with the closing no longer open: the failure is shown and
// logged.
void TfrmAssistFinPeriode::Executer() {
    try {
        const TdmAssistFinPeriode::ResultatEnvoi r = dm_->Terminer(edDossier->text());
        // Closed, its set not in place: the user is told to send it again from the history.
        if (!r.place) MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
        // The earlier sets its receiver took in, removed by this one: the user reads which.
        if (r.place && !r.compteRendu.isEmpty()) MessageDlgQOR(r.compteRendu, mtInformation, mbOKOnly, 0);
    } catch (const EFinPeriodeRefusee& e) {
        lbResultat->setText(kNonFaite);
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
    } catch (const std::exception& e) {
        // EnCours() separates a failure that can be tried again from one that has ended the
        // closing; only the first keeps lbResultat untouched, so a later success can still be
        // announced.
        if (dm_->EnCours()) {
            // The closing is still open, its regularisation and prints with it: the user is told,
            // stays on this page and may press "Terminer" again. The server's words go to the log.
            const auto* propre = dynamic_cast<const EQorError*>(&e);
            // The cast gives null for an exception that is not an EQorError, and the general text
            // of message 620 is shown instead.
            const QString texte = propre ? propre->Message() : dmMain()->GetMessageTexte(620);
            dmMain()->GetLog(620, QString::fromUtf8(e.what()), kClasse + QStringLiteral(".Executer"));
            MessageDlgQOR(texte + QStringLiteral("\rTransaction non effectuée"), mtWarning, mbOKOnly, 0);
            // Read by the next ChangementPage, which sends the user back from pgFin.
            resterSurEnvoi_ = true;
            return;
        }
        lbResultat->setText(kNonFaite);
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(620), kClasse + QStringLiteral(".Executer"));
    }
}

void RegisterEndOfPeriod() {
    TMainForm::RegisterOpener(QStringLiteral("ActionFinPeriode"), [](const ActionDef& action, TFormMode mode) {
        // Closing a period writes, so other modes open nothing. An action without a caption gets
        // the default title.
        if (mode != fmReadWrite) return;
        TfrmAssistFinPeriode::ShowCreateModal(action.windowCaption.isEmpty() ? L("Fin de période de la régie")
                                                                             : action.windowCaption);
    });
}

}  // namespace qor::vavuv::closing
