/*
 * Guides the user through receiving a set of receivables in four pages: choosing the folder,
 * printing the list, confirming, then seeing the result. Leaving the first page has the data
 * module check the folder, and the later steps work on the set it holds. The replacement itself
 * runs in Executer, which drives the progress bar and changes the result text only on success.
 * Refusals are logged as warnings and shown to the user, while unexpected errors go through the
 * main data module.
 */
#include "vavuv/receptions/ui/receivables_wizard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/transfers.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "platform/report/ui/preview_dialog.h"
#include "vavuv/shell/start_checks.h"

namespace qor::vavuv::receptions {

namespace {

// Adds a page that opens with a wrapped text and has an empty tab title. The layout and the label
// are handed back only when the caller passes somewhere to put them; the page owns both.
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

const QString kClasse = QStringLiteral("TfrmAssistantReceptionCreances");

}  // namespace

// The order of the calls to page fixes the indexes 0 to 3 that ChangementPage and ControlePage
// test, so a page inserted here shifts their cases.
TfrmAssistantReceptionCreances::TfrmAssistantReceptionCreances(QWidget* owner)
    : TfrmModeleAssistant(owner),
      dm_(std::make_unique<TdmAssistantReceptionCreances>(*dmMain(), ContexteVavuv(RegieCourante()), RegieCourante(), RepTransfert)) {
    setObjectName(QStringLiteral("frmAssistantReceptionCreances"));
    QVBoxLayout* l0 = nullptr;
    QWidget* p0 = page(pcReception, QStringLiteral("Cet assistant va vous guider pour réceptionner les créances de la régie."), &l0);
    l0->addWidget(new QLabel(QStringLiteral("Dossier de réception"), p0));
    auto* ligne = new QHBoxLayout();
    edDossierReception = new QLineEdit(p0);
    edDossierReception->setObjectName(QStringLiteral("edDossierReception"));
    btParcourir = new QPushButton(QStringLiteral("Parcourir"), p0);
    ligne->addWidget(edDossierReception);
    ligne->addWidget(btParcourir);
    l0->addLayout(ligne);
    l0->addStretch();
    QVBoxLayout* l1 = nullptr;
    QWidget* p1 = page(pcReception, QStringLiteral("Cliquez sur Imprimer, pour visualiser et éditer la liste des créances à réceptionner."),
                       &l1);
    btImprimer = new QPushButton(QStringLiteral("Imprimer"), p1);
    btImprimer->setObjectName(QStringLiteral("btImprimer"));
    l1->addWidget(btImprimer);
    l1->addStretch();
    page(pcReception, QStringLiteral("Cliquez sur Terminer pour confirmer la réception."));
    QVBoxLayout* l3 = nullptr;
    QWidget* p3 = page(pcReception, kPriseEnChargeNonFaite, &l3, &lbResultat);
    l3->addStretch();
    pbAvancement = new QProgressBar(p3);
    pbAvancement->setObjectName(QStringLiteral("pbAvancement"));
    pbAvancement->setTextVisible(false);
    pbAvancement->hide();
    l3->addWidget(pbAvancement);
    fdRepCG->SetTitle(QStringLiteral("Sélectionnez le dossier de transfert"));
    connect(btParcourir, &QPushButton::clicked, this, guarded([this] { btParcourirClick(); }));
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { btImprimerClick(); }));
    connect(edDossierReception, &QLineEdit::textChanged, this,
            [this] { btNext->setEnabled(!edDossierReception->text().trimmed().isEmpty()); });
    {
        // With the signals blocked, choosing page 0 cannot trigger the page change by itself; the
        // explicit call below then runs it exactly once, whether or not the index was already 0.
        const QSignalBlocker bloque(pcReception);
        pcReception->setCurrentIndex(0);
    }
    pcReceptionChange();
}

// The working data is cleaned up however the wizard ends, whether or not the reception was carried
// out.
TfrmAssistantReceptionCreances::~TfrmAssistantReceptionCreances() { dm_->NettoyerTravail(); }

// Sets the help context, 31 for page 0 up to 34 for page 3, then prepares the page. The default
// folder is proposed only when the field is blank, so a folder already entered survives a return
// to the first page.
void TfrmAssistantReceptionCreances::ChangementPage(int p) {
    static const int aides[] = {31, 32, 33, 34};
    if (p >= 0 && p < 4) SetHelpContext(aides[p]);
    if (p == 0) {
        if (edDossierReception->text().trimmed().isEmpty()) edDossierReception->setText(dm_->DossierParDefaut());
        btNext->setEnabled(!edDossierReception->text().trimmed().isEmpty());
    }
    if (p == 2) btEnd->setFocus();
    if (p == 3) btCancel->setFocus();
}

// Only the folder page has something to check; the others let the user go on. True is returned
// only once the check has passed, and each handled exception falls through to the final false,
// which keeps the user on the page.
bool TfrmAssistantReceptionCreances::ControlePage(int p) {
    if (p != 0) return true;
    try {
        // The normalised folder is written back first, so the path checked is the one the user
        // sees.
        edDossierReception->setText(NormaliserDossierTransfert(edDossierReception->text()));
        dm_->ControlerPage0(edDossierReception->text());
        return true;
    } catch (const ERefusReception& e) {
        dmMain()->Log('W', QStringLiteral("ZID : Réception créances refusée : ") + e.Message(), kClasse + QStringLiteral(".ControlePage0"));
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
    } catch (const ETransfertInvalide& e) {
        dmMain()->Log('W', QStringLiteral("ZID : Réception créances refusée : ") + e.Message(), kClasse + QStringLiteral(".ControlePage0"));
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, MessageAffiche(334), kJournalErreur, kClasse + QStringLiteral(".ControlePage0"));
    }
    return false;
}

// No exception is caught here; the guarded handler connected to the button receives it.
void TfrmAssistantReceptionCreances::btImprimerClick() {
    auto document = dm_->Imprimer();
    report::ui::preview(*document, this);
}

// The text is put back to "not done" first, so any early return leaves a truthful result on the
// page, even on a second try.
void TfrmAssistantReceptionCreances::Executer() {
    lbResultat->setText(kPriseEnChargeNonFaite);
    const QString tag = kClasse + QStringLiteral(".Executer");
    // The bar's length follows the size of the set, with 30 extra steps: 120 receivables give a
    // maximum of 150.
    pbAvancement->setRange(0, dm_->Jeu().nbFcareg + 30);
    pbAvancement->setValue(0);
    pbAvancement->show();
    dm_->SetAvancement([this](int position) {
        // QProgressBar ignores a value outside its range, so a position of 170 out of 150 is
        // brought down to 150. The repaint is immediate because the work runs inside this call and
        // the event loop does not get to draw the bar meanwhile.
        pbAvancement->setValue(std::min(position, pbAvancement->maximum()));
        pbAvancement->repaint();
    });
    // A failed replacement takes its bar away.
    struct Retrait {
        QProgressBar* barre;
        bool garder = false;
        // Running this in a destructor covers every early return below as well as an exception
        // that escapes; only the last line of the method sets the flag that keeps the bar.
        ~Retrait() {
            if (!garder) barre->hide();
        }
    } retrait{pbAvancement};
    try {
        dm_->Executer();
    } catch (const EVavuvNonValide& e) {
        // The set was built for another authorisation than the one received: the log names the
        // nature the cash office may not collect; the previous receivables are kept.
        dmMain()->Log('W', QStringLiteral("ZID : ") + e.Message(), tag);
        // The user gets a general message, while the detail carried by the exception goes to the
        // log only.
        MessageDlgQOR(dmMain()->GetMessageTexte(527), mtWarning, mbOKOnly, 0);
        return;
    } catch (const ERefusReception& e) {
        dmMain()->Log('W', QStringLiteral("ZID : ") + e.Message(), tag);
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        return;
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, kJournalErreur, tag);
        return;
    }
    dmMain()->Log('I', QStringLiteral("ZID : Réception créances : ") + QString::number(dm_->Jeu().nbFcareg) +
                           QStringLiteral(" créance(s) reçue(s) de ") + dm_->Zip(),
                  tag);
    // Reached only when the data module has finished without an exception, so the success text and
    // the full bar go together.
    lbResultat->setText(kPriseEnChargeFaite);
    retrait.garder = true;
}

// The dialog opens on the folder currently typed; cancelling it leaves the field as it was.
void TfrmAssistantReceptionCreances::btParcourirClick() {
    fdRepCG->SetDirectory(edDossierReception->text());
    if (fdRepCG->Execute()) edDossierReception->setText(fdRepCG->Directory());
}

// The wizard opens only in read-write mode. The cash office is then checked before the window is
// built: an empty text means the reception may start, any other is shown as the reason for
// refusing.
void RegisterReceivablesReception() {
    TMainForm::RegisterOpener(QStringLiteral("ActionReceptionCreance"), [](const ActionDef& action, TFormMode mode) {
        if (mode != fmReadWrite) return;
        const QString refus = TdmAssistantReceptionCreances::RefusOuverture(RegieCourante());
        if (!refus.isEmpty()) {
            MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
            return;
        }
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistantReceptionCreances>(action.windowCaption);
    });
}

}  // namespace qor::vavuv::receptions
