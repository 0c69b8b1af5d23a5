/*
 * Leads the user through receiving a budget set, with one check result, controle_, linking the
 * steps. Leaving the first page checks the chosen folder and fills it; the printout and the
 * reception then both work from it. The base class supplies the pages and the folder handling, the
 * data module the check and the reception itself.
 */
#include "ledrin/budget_exchange/ui/budget_reception_wizard.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/receptions.h"
#include "framework/report_heading.h"
#include "framework/transfers.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/budget_exchange/budget/budget_reception_report.h"
#include "ledrin/budget_exchange/ui/reception_wizard_pages.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::budget_exchange {

TfrmAssistRecepBudget::TfrmAssistRecepBudget(QWidget* owner)
    : TfrmAssistRecepPages(owner),
      dm_(std::make_unique<TdmAssistRecepBudget>(*dmMain(), ContexteSession())) {
    setObjectName(QStringLiteral("frmAssistRecepBudget"));
    // The set's files go with the wizard.
    SetFichiersTravail(TdmAssistRecepBudget::Fichiers(true));
    ConstruirePages(QStringLiteral("Cet assistant va vous guider pour réceptionner le budget."), QStringLiteral("le budget"));
    GoToPage(0);
}

TfrmAssistRecepBudget::~TfrmAssistRecepBudget() = default;

void TfrmAssistRecepBudget::ChangementPage(int p) {
    static const int aides[] = {211, 212, 213};
    if (p >= 0 && p < 3) SetHelpContext(aides[p]);
    // The usual folder is proposed only while the field is empty, so a folder already chosen
    // survives a return to this page. Without integrated budget accounting the field stays blank.
    if (p == 0 && edDossier->text().isEmpty()) {
        if (dm_->ComptaBudgetaireIntegree())
            edDossier->setText(
                DossierStandardTransfert(RepTransfert, ContexteSession().etablissementId, TdmAssistRecepBudget::Genre));
    }
    AfficherDossier(p);
}

// Only page 0 has something to verify. The callback keeps the whole check in controle_ for later
// steps and hands just its `refus` to ControlerDossier.
bool TfrmAssistRecepBudget::ControlePage(int p) {
    if (p != 0) return true;
    return ControlerDossier(QStringLiteral("BUDGET"), [this](const QString& dossier, const QString& travail) {
        controle_ = dm_->Controler(Receptions(), dossier, travail);
        return controle_.refus;
    });
}

void TfrmAssistRecepBudget::Executer() {
    // Relies on the check stored by ControlePage, so page 0 must have been validated first.
    dm_->Executer(controle_);
    // The services known to general accounting changed: the menus are computed again.
    RafraichirMenusPrincipaux();
}

void TfrmAssistRecepBudget::btImprimerClick() {
    // The services come from the stored check, while the heading is read from the database at each
    // print. The report is destroyed when this method returns, so the preview must not need it
    // afterwards.
    auto etat = CreerEtatBudgetAReceptionner(controle_.ServicesCredites(),
                                             TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId));
    report::ui::preview(*etat, this);
}

void RegisterBudgetReceptionWindow() {
    TMainForm::RegisterOpener(QStringLiteral("ActionReceptionBudget"), [](const ActionDef& action, TFormMode mode) {
        // Receiving writes: read-write access only.
        if (mode != fmReadWrite) return;
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistRecepBudget>(action.windowCaption);
    });
}

}  // namespace qor::ledrin::budget_exchange
