/*
 * Builds the three pages of the reception wizard and hands the actual work to the data module it
 * owns. The folder typed on the first page goes through ControlePage to the module's check,
 * Executer then has the module receive the set, and the last page reports the success. The
 * module's refusals and failures become dialogs or exceptions worded by the program. A successful
 * run replaces the global current cash office, which the opener registered at the end relies on
 * when it refreshes the main window's menus and buttons.
 */
#include "vavuv/receptions/ui/reception_wizard.h"

#include <QLabel>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/transfers.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/server_refusals.h"
#include "platform/db/db_error.h"
#include "vavuv/receptions/ui/habilitation_parameters_window.h"
#include "vavuv/receptions/ui/receivables_list_window.h"
#include "vavuv/receptions/ui/receivables_wizard.h"
#include "vavuv/shell/start_checks.h"

namespace qor::vavuv::receptions {

namespace {

// The tab gets an empty title. Widget, layout and label all hang from `pages` through Qt
// parenting, so nothing here needs deleting; `layout`, when given, lets the caller add controls
// under the text.
QWidget* page(QTabWidget* pages, const QString& texte, QVBoxLayout** layout = nullptr) {
    auto* p = new QWidget(pages);
    auto* l = new QVBoxLayout(p);
    auto* label = new QLabel(texte, p);
    label->setWordWrap(true);
    l->addWidget(label);
    if (layout) *layout = l;
    pages->addTab(p, QString());
    return p;
}

}  // namespace

TfrmAssistRecepHabilitation::TfrmAssistRecepHabilitation(QWidget* owner)
    : TfrmModeleAssistant(owner),
      dm_(std::make_unique<TdmAssistReceptHR>(*dmMain(), ContexteVavuv(RegieCourante()), RegieCourante(), RepTransfert)) {
    setObjectName(QStringLiteral("frmAssistRecepHabilitation"));
    QVBoxLayout* l0 = nullptr;
    QWidget* p0 = page(pcReception, QStringLiteral("Cet assistant va vous guider pour réceptionner l'habilitation de la régie."), &l0);
    l0->addWidget(new QLabel(QStringLiteral("Dossier de réception"), p0));
    auto* ligne = new QHBoxLayout();
    edDossierReception = new QLineEdit(p0);
    edDossierReception->setObjectName(QStringLiteral("edDossierReception"));
    btParcourir = new QPushButton(QStringLiteral("Parcourir"), p0);
    ligne->addWidget(edDossierReception);
    ligne->addWidget(btParcourir);
    l0->addLayout(ligne);
    l0->addStretch();
    page(pcReception, QStringLiteral("Cliquez sur Terminer pour confirmer la réception."));
    page(pcReception, QStringLiteral("La prise en charge de l'habilitation a été correctement effectuée."));
    fdRepCG->SetTitle(QStringLiteral("Sélectionnez le dossier de transfert"));
    connect(btParcourir, &QPushButton::clicked, this, guarded([this] { btParcourirClick(); }));
    connect(edDossierReception, &QLineEdit::textChanged, this,
            [this] { btNext->setEnabled(!edDossierReception->text().trimmed().isEmpty()); });
    // Filled after the connection above, so a proposed folder enables btNext through textChanged
    // like a typed one.
    edDossierReception->setText(dm_->DossierParDefaut());
    {
        // Signals are held back while the index is set, so that the page change is handled once,
        // by the explicit call below, whether or not the index really moved.
        const QSignalBlocker bloque(pcReception);
        pcReception->setCurrentIndex(0);
    }
    pcReceptionChange();
}

// Cleans the module's work files even when the wizard is abandoned before the end; dm_ is still
// alive here because members are destroyed after this body.
TfrmAssistRecepHabilitation::~TfrmAssistRecepHabilitation() { dm_->NettoyerTravail(); }

void TfrmAssistRecepHabilitation::ChangementPage(int p) {
    static const int aides[] = {11, 12, 13};
    if (p >= 0 && p < 3) SetHelpContext(aides[p]);
    // Repeats the test made on textChanged, since that signal is not emitted when the text stays
    // the same, for instance when no folder is proposed and the field remains empty.
    if (p == 0) btNext->setEnabled(!edDossierReception->text().trimmed().isEmpty());
    if (p == 1) btEnd->setFocus();
    if (p == 2) btCancel->setFocus();
}

// Only page 0 has something to check. Every caught exception ends at the final `return false`,
// after its message, so a failed check never counts as passed.
bool TfrmAssistRecepHabilitation::ControlePage(int p) {
    if (p != 0) return true;
    try {
        const bool ok = dm_->ControlerPage0(edDossierReception->text(), [](const QString& question) {
            return MessageDlgQOR(question, mtConfirmation, mbYesNo, 0) == mrYes;
        });
        // Reached only when the check did not throw: after a refusal by exception the field keeps
        // what the user typed.
        edDossierReception->setText(NormaliserDossierTransfert(edDossierReception->text()));
        // A false result comes with a dialog here only if there are means of payment left to
        // settle; otherwise it passes silently.
        if (!ok && !dm_->MoyensASolder().isEmpty())
            MessageDlgQOR(dm_->MoyensASolder(), mtInformation, mbOKOnly, 0);
        return ok;
    } catch (const ERefusReception& e) {
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
    } catch (const ETransfertInvalide& e) {
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, MessageAffiche(534), kJournalErreur, QStringLiteral("TfrmAssistRecepHabilitation.ControlePage0"));
    }
    return false;
}

void TfrmAssistRecepHabilitation::Executer() {
    try {
        // A refusal is rethrown first and unlogged, its message being already meant for the user.
        // Any other failure is logged with its technical text before it is reworded or passed on.
        dm_->Executer();
    } catch (const ERefusReception&) {
        throw;
    } catch (const std::exception& e) {
        dmMain()->Log('E', QStringLiteral("ZID : ") + dmMain()->GetMessageTexte(602) + QStringLiteral(" : ") +
                               QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmAssistRecepHabilitation.Executer"));
        // The server's words stay in the log: the user reads the program's, and is told to try
        // again when another workstation held the cash office.
        if (dynamic_cast<const db::DbError*>(&e)) {
            // For a lock wait the user reads message 602, a carriage return, then the translated
            // lock text; for another database error, message 602 alone. std::current_exception()
            // has to be called inside this handler, while the exception is still being handled.
            const QString texte = dmMain()->GetMessageTexte(602);
            if (EstAttenteDeVerrou(std::current_exception()))
                throw EQorError(texte + QLatin1Char('\r') + ParolesDeVerrouTraduites(QString::fromUtf8(e.what())));
            throw EQorError(texte);
        }
        throw;
    }
    // Neither these messages nor the new current cash office are reached when the reception threw,
    // so a failure leaves RegieCourante() as it was.
    for (const QString& m : dm_->Messages()) MessageDlgQOR(m, mtInformation, mbOKOnly, 0);
    // The cash office as received becomes the current one.
    RegieCourante() = dm_->RegieRecue();
}

void TfrmAssistRecepHabilitation::btParcourirClick() {
    fdRepCG->SetDirectory(edDossierReception->text());
    if (fdRepCG->Execute()) edDossierReception->setText(fdRepCG->Directory());
}

void RegisterReceptionWindows() {
    RegisterReceivablesReception();
    RegisterReceivablesList();
    TMainForm::RegisterOpener(QStringLiteral("ActionReceptionHabilitation"), [](const ActionDef& action, TFormMode mode) {
        // In any mode other than read-write the action does nothing, since a reception writes to
        // the base.
        if (mode != fmReadWrite) return;
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistRecepHabilitation>(action.windowCaption);
        // The authorisation's type may have changed: the menus follow it.
        if (TMainForm* f = TMainForm::Instance()) {
            // Runs whether the wizard was completed or cancelled, as its outcome is not looked at.
            f->Executer(QStringLiteral("ActionActualiserMenus"));
            f->OrdonnerBoutons();
        }
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionParamVavuv"), [](const ActionDef& action, TFormMode) {
        TfrmParamHabilitation::ShowCreateModal(action.windowCaption, TMainForm::Instance());
    });
}

}  // namespace qor::vavuv::receptions
