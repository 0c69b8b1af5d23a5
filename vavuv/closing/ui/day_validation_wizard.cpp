/*
 * Runs the end of a day as five fixed pages: welcome, cheque slips, sub-journal, confirmation and
 * result. The constructor lays them out and fills documents_ with callbacks; Preparer then builds
 * the day in the data module's transaction and hides the document pages that have nothing to
 * print. A visible document page keeps "Suivant" disabled until its print button has set
 * bordereauxSortie_ or journalImprime_. Executer commits through dm_, while the refusal, failure
 * and closing paths call Abandonner. Preparer has to succeed before the wizard is shown.
 */
#include "vavuv/closing/ui/day_validation_wizard.h"

#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/list_window.h"
#include "framework/ui/main_form.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"
#include "vavuv/shell/start_checks.h"

namespace qor::vavuv::closing {

namespace {

const QString kClasse = QStringLiteral("TfrmAssistantValiJournee");
const QString kFaite = QStringLiteral("La validation de journée est correctement effectuée.");
const QString kNonFaite = QStringLiteral("La validation de journée n'a pas été effectuée.");

// The order of the calls fixes the page numbers used by ChangementPage and setTabVisible: slips 1,
// sub-journal 2, confirmation 3, result 4. The two optional outputs let the caller add widgets
// under the text or rewrite it later.
QWidget* page(QTabWidget* pages, const QString& texte, QVBoxLayout** layout = nullptr, QLabel** libelle = nullptr) {
    auto* p = new QWidget(pages);
    auto* l = new QVBoxLayout(p);
    auto* label = new QLabel(texte, p);
    label->setWordWrap(true);
    l->addWidget(label);
    if (layout) *layout = l;
    if (libelle) *libelle = label;
    pages->addTab(p, QString());
    return p;
}

}  // namespace

TfrmAssistantValiJournee::TfrmAssistantValiJournee(QWidget* owner)
    : TfrmModeleAssistant(owner),
      dm_(std::make_unique<TdmAssistantValiJournee>(*dmMain(), ContexteVavuv(RegieCourante()), RegieCourante())),
      bordereaux_(std::make_unique<TdmHistoBordereaux>(*dmMain(), ContexteVavuv(RegieCourante()), RegieCourante())),
      journal_(std::make_unique<TdmHistoJourDiv>(*dmMain(), ContexteVavuv(RegieCourante()), RegieCourante())) {
    // The day's slips are made in the validation's transaction, printed from its page.
    documents_.existeBordereaux = [this] {
        // Creation comes before the question: Preparer asks this once the day is built, and the
        // answer decides whether the slips page is shown.
        bordereaux_->CreerBordereaux();
        return bordereaux_->ExisteBordereaux();
    };
    documents_.editerBordereaux = [this] {
        auto document = bordereaux_->Document(bordereaux_->Bordereaux(), bordereaux_->Sepa());
        if (!document) {
            // With no document to preview, returning true lets the user go on instead of staying
            // blocked on this page.
            dmMain()->GetMessage(614);
            return true;
        }
        report::ui::preview(*document, this);
        // What counts is what Imprime() reports, not that the preview was opened.
        return bordereaux_->Imprime();
    };
    // The new day's sub-journal, read by its number on the validation's connection (the day is not
    // committed yet); "Suivant" only once its print completed.
    const auto jour = [this] { return TJD{-1, dm_->NumeroJournee(), DateTravail}; };
    // The day is passed as a function because the constructor runs before dm_->Preparer(): its
    // number is read when the callback is invoked, not now.
    documents_.journalAContenu = [this, jour] { return journal_->PreparerJournal(jour(), false); };
    documents_.imprimerJournal = [this, jour] {
        return journal_->Imprimer(jour(), [this](report::Report& r) { report::ui::preview(r, this); });
    };
    setObjectName(QStringLiteral("frmAssistantValiJournee"));
    QVBoxLayout* l = nullptr;
    page(pcReception, QStringLiteral("Cet assistant va vous permettre de valider une journée"), &l);
    l->addStretch();
    QWidget* p1 = page(pcReception, QStringLiteral("Cliquez sur Editer pour obtenir l'édition des bordereaux chèques"), &l);
    btVisualiser = new QPushButton(QStringLiteral("Editer"), p1);
    btVisualiser->setObjectName(QStringLiteral("btVisualiser"));
    l->addWidget(btVisualiser);
    l->addStretch();
    QWidget* p2 = page(pcReception, QStringLiteral("Cliquez sur Editer pour obtenir l'édition du journal divisionnaire."), &l);
    btEditeJourDiv = new QPushButton(QStringLiteral("Editer"), p2);
    btEditeJourDiv->setObjectName(QStringLiteral("btEditeJourDiv"));
    l->addWidget(btEditeJourDiv);
    l->addStretch();
    page(pcReception, QStringLiteral("Cliquez sur Terminer pour effectuer la validation."), &l);
    l->addStretch();
    QWidget* p4 = page(pcReception, kNonFaite, &l, &lbResultat);
    lbPeriodicite = new QLabel(p4);
    lbPeriodicite->setObjectName(QStringLiteral("lbPeriodicite"));
    lbPeriodicite->setWordWrap(true);
    l->addWidget(lbPeriodicite);
    l->addStretch();
    connect(btVisualiser, &QPushButton::clicked, this, guarded([this] { btVisualiserClick(); }));
    connect(btEditeJourDiv, &QPushButton::clicked, this, guarded([this] { btEditeJourDivClick(); }));
}

// The body runs while dm_ still exists, as members are destroyed after it; this covers a wizard
// that did not reach the end of ShowCreateModal.
TfrmAssistantValiJournee::~TfrmAssistantValiJournee() { dm_->Abandonner(); }

// The order is fixed: day, slips, sub-journal, since the callbacks work on the day that
// dm_->Preparer() has just built. They are consulted here, so SetDocuments has to be called
// earlier.
bool TfrmAssistantValiJournee::Preparer() {
    try {
        dm_->Preparer();
        // Calling an empty std::function throws, so it is tested first; a missing provider counts
        // as no slips.
        const bool bordereaux = documents_.existeBordereaux && documents_.existeBordereaux();
        // Without slips the step starts as done; with slips it starts closed and waits for
        // btVisualiserClick.
        bordereauxSortie_ = !bordereaux;
        journalContenu_ = documents_.journalAContenu && documents_.journalAContenu();
        // A day whose sub-journal has nothing to print is marked so; without a sub-journal to ask,
        // the day keeps it owed.
        if (documents_.journalAContenu && !journalContenu_) dm_->MarquerJourneeSansJournal(dm_->NumeroJournee());
        // Hiding a tab does not renumber the others: the confirmation stays page 3 even when both
        // document pages are left out.
        pcReception->setTabVisible(1, bordereaux);
        pcReception->setTabVisible(2, journalContenu_);
    } catch (const EValidationRefusee& e) {
        // Rolled back before the message box, so that the transaction is not held open while the
        // user reads.
        dm_->Abandonner();
        dmMain()->GetLog(603, e.Message(), kClasse + QStringLiteral(".Create"));
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        return false;
    } catch (const std::exception& e) {
        dm_->Abandonner();
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(603), kClasse + QStringLiteral(".Create"));
        return false;
    }
    {
        // Signals are blocked so that moving to page 0 does not trigger the page handler by
        // itself; the explicit pcReceptionChange() below then runs it once, even if page 0 was
        // already current.
        const QSignalBlocker bloque(pcReception);
        pcReception->setCurrentIndex(0);
    }
    pcReceptionChange();
    return true;
}

// Failed checks return before anything is built, and a failed Preparer has already rolled back and
// told the user. Abandonner after exec() is called whatever the result, a finished validation
// included.
int TfrmAssistantValiJournee::ShowCreateModal(const QString& caption) {
    auto wizard = std::make_unique<TfrmAssistantValiJournee>(nullptr);
    if (!wizard->DataModule().ControlerPrealables()) return 0;
    if (!wizard->Preparer()) return 0;
    wizard->setWindowTitle(caption);
    const int resultat = wizard->exec();
    wizard->DataModule().Abandonner();
    return resultat;
}

// Help contexts follow the page number: page 0 gives 841, page 4 gives 845.
void TfrmAssistantValiJournee::ChangementPage(int p) {
    if (p >= 0 && p <= 4) SetHelpContext(841 + p);
    if (p == 0) btNext->setEnabled(true);
    // The flags outlive a page change, so coming back to a document already printed leaves
    // "Suivant" enabled.
    if (p == 1) btNext->setEnabled(bordereauxSortie_);
    if (p == 2) btNext->setEnabled(journalImprime_);
    if (p == 3) btEnd->setFocus();
    if (p == 4) btCancel->setFocus();
}

// No page is refused here: the document pages hold the user back through the state of btNext.
bool TfrmAssistantValiJournee::ControlePage(int) { return true; }

// If the print throws, the assignment does not take place and the flag keeps its earlier value,
// which the last line applies to the button.
void TfrmAssistantValiJournee::btVisualiserClick() {
    try {
        if (!documents_.editerBordereaux) {
            dmMain()->GetMessage(614);
            bordereauxSortie_ = true;
        } else {
            bordereauxSortie_ = documents_.editerBordereaux();
        }
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(382), kClasse + QStringLiteral(".btVisualiserClick"));
    }
    btNext->setEnabled(bordereauxSortie_);
}

void TfrmAssistantValiJournee::btEditeJourDivClick() {
    try {
        journalImprime_ = documents_.imprimerJournal && documents_.imprimerJournal();
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(604), kClasse + QStringLiteral(".btEditeJourDivClick"));
    }
    btNext->setEnabled(journalImprime_);
}

// The failure text is set first and replaced only after Terminer() has returned, so a commit that
// throws leaves the result page saying that nothing was validated.
void TfrmAssistantValiJournee::Executer() {
    lbResultat->setText(kNonFaite);
    lbPeriodicite->clear();
    const QString tag = kClasse + QStringLiteral(".Executer");
    try {
        const TIssueValidation issue = dm_->Terminer();
        QStringList notes;
        if (issue.avancesDepassees)
            notes << QStringLiteral("La périodicité de la Régie d'Avances est dépassée.")
                  << QStringLiteral("Vous devez effectuer la fin de période.");
        if (issue.recettesDepassees)
            notes << QStringLiteral("La périodicité de la Régie de Recettes est dépassée .")
                  << QStringLiteral("Vous devez effectuer la fin de période.");
        // Both periods exceeded give four lines, one gives two, and none joins an empty list into
        // an empty label.
        lbPeriodicite->setText(notes.join(QLatin1Char('\n')));
        lbResultat->setText(kFaite);
        dmMain()->GetLog(610, QString(), tag);
        // The validated operations leave the pending lists open in the program (receipts, expenses,
        // other operations) without the user asking "Actualiser".
        PostRefreshAll();
    } catch (const std::exception& e) {
        dm_->Abandonner();
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(603), tag);
    }
}

void RegisterDayValidation() {
    TMainForm::RegisterOpener(QStringLiteral("ActionValidJournee"), [](const ActionDef& action, TFormMode mode) {
        // The wizard writes, so the menu action does nothing in any mode other than fmReadWrite.
        if (mode != fmReadWrite) return;
        TfrmAssistantValiJournee::ShowCreateModal(action.windowCaption);
    });
}

}  // namespace qor::vavuv::closing
