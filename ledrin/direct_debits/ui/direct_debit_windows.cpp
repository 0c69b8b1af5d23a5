/*
 * Ties the direct debits' menu actions to their windows and gives the session the means to build
 * the Banque de France calendar. Each opener is a lambda filed under its action's name; it
 * receives the access mode and decides from it whether to open. The modal windows are built over
 * the main data module and run to their end inside the opener, while the two histories go through
 * ShowCreate. Actions that write ask for fmReadWrite, the others only refuse fmNone.
 */
#include "ledrin/direct_debits/ui/direct_debit_windows.h"

#include "framework/main_data_module.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/direct_debits/calendar/bdf_calendar.h"
#include "ledrin/direct_debits/ui/calendar_window.h"
#include "ledrin/direct_debits/ui/tariffs_window.h"
#include "ledrin/direct_debits/ui/run_wizard.h"
#include "ledrin/direct_debits/ui/import_wizard.h"
#include "ledrin/direct_debits/ui/advances_wizard.h"
#include "ledrin/direct_debits/ui/history_window.h"
#include "ledrin/direct_debits/ui/refund_window.h"
#include "ledrin/direct_debits/ui/justification_wizard.h"
#include "ledrin/direct_debits/ui/schedules_wizard.h"
#include "ledrin/direct_debits/ui/mandate_forms_window.h"
#include "framework/ui/tree_list_window.h"
#include "framework/message_dialog.h"
#include "ledrin/direct_debits/ui/debtor_list_window.h"

namespace qor::ledrin::direct_debits::ui {

namespace {

// A wizard or dialog over the main data module, titled by its action's caption when it has one; one
// that `ecrit` opens only with read-write access.
template <class Fenetre>
void ouvrirDialogue(const ActionDef& action, TFormMode mode, bool ecrit) {
    // The data module is looked up at each opening, not captured at registration. Without one, or
    // with fmNone, the call ends silently; with `ecrit`, a read-only mode ends it too.
    TdmMain* dm = dmMain();
    if (!dm || mode == fmNone || (ecrit && mode != fmReadWrite)) return;
    // The window lives on the stack and keeps to this call: exec() blocks until it closes, then it
    // is destroyed.
    Fenetre w(*dm);
    if (!action.windowCaption.isEmpty()) w.setWindowTitle(action.windowCaption);
    w.exec();
}

}  // namespace

void RegisterDirectDebitWindows() {
    // Each call builds a new calendar that the caller owns; the lambda captures nothing, since the
    // data module arrives as its argument.
    Session::SetCalendrierFactory(
        [](TdmMain& dm) -> std::unique_ptr<CalendrierBDF> { return std::make_unique<calendar::CalendrierBDFTable>(dm); });
    TMainForm::RegisterOpener(QStringLiteral("ActionParamCalendrierBDF"), [](const ActionDef&, TFormMode mode) {
        TdmMain* dm = dmMain();
        if (!dm || mode == fmNone) return;
        // The mode goes into the window itself, so read-only access opens it too; ouvrirDialogue
        // could not serve here, as it passes no mode on.
        TfrmVisuCalendrierBDF w(*dm, mode);
        w.exec();
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionPAPrepaTarifs"), [](const ActionDef&, TFormMode mode) {
        TdmMain* dm = dmMain();
        if (!dm || mode == fmNone) return;
        TfrmVisuTarifsPrelvts w(*dm, mode);
        w.exec();
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionPAPrepaReception"), [](const ActionDef& action, TFormMode mode) {
        TdmMain* dm = dmMain();
        // A reception writes: read-write access only.
        if (!dm || mode != fmReadWrite) return;
        // Advice only: the box has a single OK button and its result is not read, so the wizard
        // opens next in every case.
        MessageDlgQOR(QString::fromUtf8("Avant toute réception, il est conseillé d'effectuer une extraction de l'historique des "
                                        "mandats."),
                      mtWarning, mbOKOnly, 0);
        TfrmAssistRecepResponsables w(*dm);
        w.setWindowTitle(action.windowCaption);
        w.exec();
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionPAPrelevement"), [](const ActionDef& action, TFormMode mode) {
        TdmMain* dm = dmMain();
        // A run writes: read-write access only.
        if (!dm || mode != fmReadWrite) return;
        TfrmAssistPrelevement w(*dm);
        w.setWindowTitle(action.windowCaption.isEmpty() ? QStringLiteral("Génération des prélèvements automatiques")
                                                        : action.windowCaption);
        w.exec();
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionPAHistoPrelevements"), [](const ActionDef& action, TFormMode mode) {
        // No data module is passed: the window fetches dmMain() in its own constructor. The mode
        // is handed to ShowCreate untested.
        TfrmModeleArbreVisu::ShowCreate<TfrmVisuHistoPrelevements>(
            action.windowCaption.isEmpty() ? QStringLiteral("Historique des prélèvements") : action.windowCaption, mode);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionPAHistoRemboursements"), [](const ActionDef& action, TFormMode mode) {
        TfrmModeleArbreVisu::ShowCreate<TfrmVisuHistoRemboursement>(
            action.windowCaption.isEmpty() ? QStringLiteral("Historique des remboursements") : action.windowCaption, mode);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionPASuiviJustif"), [](const ActionDef& action, TFormMode mode) {
        // With `ecrit` false, read-only access is enough; the mode stops at ouvrirDialogue and is
        // not passed to the wizard.
        ouvrirDialogue<TfrmAssistJustification>(action, mode, false);
    });
    // The print records the amounts on the debtors: read-write access only.
    TMainForm::RegisterOpener(QStringLiteral("ActionPAPrepaEcheanciers"), [](const ActionDef& action, TFormMode mode) {
        ouvrirDialogue<TfrmAssistEcheanciers>(action, mode, true);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionPAPrepaAutorisations"), [](const ActionDef& action, TFormMode mode) {
        ouvrirDialogue<TfrmEditionPrepaPrelevement>(action, mode, false);
    });
    // A settlement writes: read-write access only.
    TMainForm::RegisterOpener(QStringLiteral("ActionSoldeAvances"), [](const ActionDef& action, TFormMode mode) {
        ouvrirDialogue<TfrmAssistSoldeAvances>(action, mode, true);
    });
    // The debtor windows register through their own function, so one call to
    // RegisterDirectDebitWindows covers them as well.
    RegisterDebtorWindows();
}

}  // namespace qor::ledrin::direct_debits::ui
