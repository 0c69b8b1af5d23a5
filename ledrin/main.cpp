// Ledrin, the general-accounting program: its description over the suite's shell, and the windows of
// the subsystems this build holds.
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/main_window_start.h"
#include "framework/ui/program_start.h"
#include "platform/report/ui/preview_dialog.h"
#include "ledrin/budget_exchange/ui/entries_reception_wizard.h"
#include "ledrin/direct_debits/ui/direct_debit_windows.h"
#include "ledrin/budget_exchange/ui/opening_balances_window.h"
#include "ledrin/budget_exchange/ui/draft_card_window.h"
#include "ledrin/budget_exchange/ui/epcp_reception_wizard.h"
#include "ledrin/budget_exchange/ui/external_receipts_window.h"
#include "ledrin/budget_exchange/ui/provisional_items_window.h"
#include "ledrin/budget_exchange/ui/rejections_view_window.h"
#include "ledrin/budget_exchange/ui/dao_transfers_window.h"
#include "ledrin/budget_exchange/ui/budget_reception_wizard.h"
#include "ledrin/ledger/ui/register_balance_windows.h"
#include "ledrin/ledger/ui/register_journal_windows.h"
#include "ledrin/ledger/ui/register_ledger_windows.h"
#include "ledrin/ledger/ui/register_reference_windows.h"
#include "ledrin/payments/ui/awaiting_payments_window.h"
#include "ledrin/payments/ui/payment_order_history_window.h"
#include "ledrin/payments/ui/payment_history_window.h"
#include "ledrin/payments/ui/beneficiaries_list_window.h"
#include "ledrin/payments/ui/payment_order_windows.h"
#include "ledrin/receivables/pending/ui/pending_receivables_window.h"
#include "ledrin/receipts/annex/ui/annex_documents_window.h"
#include "ledrin/receipts/ui/receipt_openers.h"
#include "ledrin/receipts/cash_office/ui/regisseur_windows.h"
#include "ledrin/receipts/cash_office/ui/receivables_transfer_wizard.h"
#include "ledrin/cash_office_rights/ui/authorisation_windows.h"
#include "ledrin/receipts/cash_office/ui/regrec_wizard.h"
#include "ledrin/receipts/external/ui/transfer_window.h"
#include "ledrin/receipts/slips/ui/slips_window.h"
#include "ledrin/receipts/posting/ui/entry_sheet_windows.h"
#include "ledrin/receipts/posting/ui/daily_sheet_window.h"
#include "ledrin/receivables/history/ui/history_window.h"
#include "ledrin/receivables/recovery/ui/documents_window.h"
#include "ledrin/receivables/recovery/ui/recovery_windows.h"
#include "ledrin/receivables/reminders/ui/letter_templates_window.h"
#include "ledrin/receivables/reminders/ui/reminders_wizard.h"
#include "ledrin/receivables/reception/ui/reception_wizard.h"
#include "ledrin/settlement/ui/validation_window.h"
#include "ledrin/receivables/receivables/ui/register_receivable_windows.h"
#include "ledrin/shell/ledrin_program.h"
#include "framework/ui/session.h"
#include "ledrin/ledger/ui/balance_window.h"
#include "ledrin/payments/ui/reception_wizard.h"
#include "pilvo/expenses/mandating/mandate_account_link.h"
#include "pilvo/expenses/mandating/ui/mandating_window.h"
#include "pilvo/expenses/mandating/order_account_links.h"
#include "pilvo/orders/reversal/ui/reversal_window.h"
#include "pilvo/orders/ui/slip_windows.h"
#include "ledrin/online_payments/ui/online_wizards.h"
#include "ledrin/parameters/ui/register_parameters.h"
#include "ledrin/closing/verification/ui/verification_wizard.h"
#include "ledrin/closing/handover/ui/handover_openers.h"
#include "ledrin/closing/developments/ui/balance_development_windows.h"
#include "ledrin/closing/developments/ui/postal_treasury_windows.h"
#include "ledrin/closing/developments/ui/title_development_windows.h"
#include "ledrin/closing/balance_layouts/ui/balance_layout_windows.h"

// Fills the registries, then hands control to RunProgram. The links given to TfrmBalances are
// functions, not results: nothing is looked up here, and they run when the balance calls them. The
// mandate and order links hold two functions, a lookup on the account and an opener. Those for
// payment orders, collections and receivables add a third for visibility. The braces fill these
// members by position, so their order matters. Keep new registrations above the final return,
// because the main window is created inside RunProgram.
int main(int argc, char** argv) {
    // The state queries of the menu rules, then the windows of the subsystems; the other actions stay
    // disabled.
    qor::ledrin::RegisterStateQueries();
    // Gives TMainForm the openers for actions such as ActionSaisieEcritures, ActionPlanComptable
    // and ActionValidationSession. An action is tied to its window by this name alone, so leaving
    // out a call breaks no build: the action merely stays disabled.
    qor::ledrin::ledger::RegisterLedgerWindows();
    qor::ledrin::ledger::RegisterJournalWindows();
    qor::ledrin::ledger::RegisterBalanceWindows();
    qor::ledrin::ledger::RegisterReferenceWindows();
    qor::ledrin::budget_exchange::RegisterBudgetExchangeWindows();
    qor::ledrin::budget_exchange::RegisterOpeningBalancesWindow();
    qor::ledrin::budget_exchange::RegisterDraftCardWindow();
    qor::ledrin::budget_exchange::RegisterEpcpWindows();
    // Not to be confused with external::RegisterExternalReceiptsWindows further down: the names
    // differ by one letter, but the namespaces and windows are different, and both calls are
    // needed.
    qor::ledrin::budget_exchange::RegisterExternalReceiptsWindow();
    qor::ledrin::budget_exchange::RegisterRejectionWindows();
    // This one belongs to payments although it stands among the budget exchange calls; the budget
    // has its own reception wizard, registered by RegisterBudgetReceptionWindow.
    qor::ledrin::payments::RegisterPaymentReceptionWindows();
    qor::ledrin::budget_exchange::RegisterDAOWindows();
    qor::ledrin::budget_exchange::RegisterProvisionalItemsWindow();
    qor::ledrin::budget_exchange::RegisterBudgetReceptionWindow();
    // The balance's "Voir Mandats": the budget program's mandating window, read only.
    qor::ledrin::ledger::TfrmBalances::SetLienMandats(
        {[](const QString& compteCgId) {
             // The connection and the establishment are read at each call, not captured. At this
             // point in main no session has been opened, and a captured value would also miss a
             // later change of establishment. The lookup therefore needs dmMain() to exist by the
             // time the balance uses it, which RunProgram has to ensure before the window can be
             // opened.
             return qor::pilvo::mandating::CompteBudgetMandats(qor::dmMain()->MyConnection(),
                                                    qor::ContexteSession().etablissementId, compteCgId);
         },
         [](const QString& libelle) {
             // The opener receives only the label, not the ledger account id, so the label has to
             // be enough to identify the budget account. UnCompte restricts the window to that one
             // account, and "LEDRIN" tells the budget program's window which program is calling.
             qor::pilvo::mandating::TfrmVisuMandatement::ShowCreate(QStringLiteral("LEDRIN"), 1, libelle,
                                                         qor::pilvo::mandating::TfrmVisuMandatement::UnCompte);
         }});
    // The balance's "Voir Recettes" and "Voir Réductions Recettes": the budget program's order windows,
    // read only, on the budget account.
    qor::ledrin::ledger::TfrmBalances::SetLienOrdres(
        QStringLiteral("ActionVoirRecettes"),
        {[](const QString& compteCgId) {
             // Same pattern as for the mandates: session values are read at call time. Only the
             // lookup function changes between the three order links, and it must match the kind
             // of order shown by the opener beside it.
             return qor::pilvo::mandating::CompteBudgetRecettes(qor::dmMain()->MyConnection(),
                                                                qor::ContexteSession().etablissementId, compteCgId);
         },
         [](const QString& libelle) {
             // The mode comes from TfrmVisuBordereauxOrdres, not from the receipt window named on
             // the line above; the reduction and reversal openers use the same value.
             qor::pilvo::orders::TfrmVisuBordereauxRecette::ShowCreate(
                 QStringLiteral("LEDRIN"), 1, libelle, qor::pilvo::orders::TfrmVisuBordereauxOrdres::UnCompte);
         }});
    // SetLienOrdres is called once for each kind of order, and the action name is what tells the
    // links apart. It must match the name of the balance's action exactly: as a plain string, a
    // misspelling would compile and leave that action without its link.
    qor::ledrin::ledger::TfrmBalances::SetLienOrdres(
        QStringLiteral("ActionVoirReducRecettes"),
        {[](const QString& compteCgId) {
             // Pairs the reductions lookup with the reductions window below. Using the receipts
             // lookup here would compile just as well, since the signatures are alike, but would
             // test the account against the wrong orders.
             return qor::pilvo::mandating::CompteBudgetReducRecettes(qor::dmMain()->MyConnection(),
                                                                     qor::ContexteSession().etablissementId, compteCgId);
         },
         [](const QString& libelle) {
             qor::pilvo::orders::TfrmVisuBordereauxReduction::ShowCreate(
                 QStringLiteral("LEDRIN"), 1, libelle, qor::pilvo::orders::TfrmVisuBordereauxOrdres::UnCompte);
         }});
    // The third order link, for reversals. Its window lives in the reversal namespace instead of
    // orders, yet it is opened with the same arguments and the same one-account mode.
    qor::ledrin::ledger::TfrmBalances::SetLienOrdres(
        QStringLiteral("ActionVoirReversements"),
        {[](const QString& compteCgId) {
             return qor::pilvo::mandating::CompteBudgetReversements(qor::dmMain()->MyConnection(),
                                                                    qor::ContexteSession().etablissementId, compteCgId);
         },
         [](const QString& libelle) {
             qor::pilvo::reversal::TfrmVisuBordereauxReversement::ShowCreate(
                 QStringLiteral("LEDRIN"), 1, libelle, qor::pilvo::orders::TfrmVisuBordereauxOrdres::UnCompte);
         }});
    qor::ledrin::receivables::RegisterReceivableWindows();
    // Three reception registrations exist side by side: this one for receivables, one for payments
    // and one for the budget. Each makes only its own wizard available.
    qor::ledrin::receivables_reception::RegisterReceptionWindows();
    qor::ledrin::pending_receivables::RegisterPendingWindows();
    qor::ledrin::payments::RegisterPaymentWindows();
    // Payment orders and payments are separate registrations, and so are their histories in the
    // two calls that follow. The balance's payment order link, set a little further down, uses
    // functions from this same namespace.
    qor::ledrin::payments::RegisterPaymentOrderWindows();
    qor::ledrin::payments::RegisterPaymentOrderHistoryWindow();
    qor::ledrin::payments::RegisterPaymentHistoryWindow();
    qor::ledrin::payments::RegisterBeneficiaryListWindow();
    // The balance's "Voir Ordres de Paiements": the order history on the account.
    qor::ledrin::ledger::TfrmBalances::SetLienOrdresPaiement(
        {qor::ledrin::payments::ExisteOrdresPaiementSession, qor::ledrin::payments::OuvrirOrdresPaiementDuCompte,
         qor::ledrin::payments::OrdresPaiementVisiblesSession});
    qor::ledrin::settlement::RegisterSettlementWindows();
    qor::ledrin::receipts::RegisterReceiptWindows();
    qor::ledrin::slips::RegisterSlipWindows();
    qor::ledrin::posting::RegisterDailySheetWindows();
    qor::ledrin::cash_office::RegisterRegisseurReceiptWindows();
    qor::ledrin::cash_office::RegisterRegrecWizard();
    qor::ledrin::cash_office::RegisterReceivablesTransferWizard();
    qor::ledrin::cash_office_rights::RegisterAuthorisationWindows();
    // The second half of the posting namespace; the daily sheet was registered earlier by its own
    // function, so removing either call leaves the other's windows working.
    qor::ledrin::posting::RegisterEntrySheetWindows();
    qor::ledrin::annex::RegisterAnnexWindows();
    qor::ledrin::external::RegisterExternalReceiptsWindows();
    qor::ledrin::recovery::RegisterRecoveryWindows();
    qor::ledrin::recovery::RegisterRecoveryDocumentsWindow();
    qor::ledrin::reminders::RegisterLetterTemplateWindows();
    qor::ledrin::reminders::RegisterRemindersWizard();
    qor::ledrin::history::RegisterHistoryWindows();
    // The direct debits, and the calendar the due-date alert reads at the choice of an establishment.
    qor::ledrin::direct_debits::ui::RegisterDirectDebitWindows();
    // The online payments: the receivables sent and the payments received.
    qor::ledrin::online_payments::RegisterOnlinePaymentWindows();
    qor::ledrin::parameters::RegisterParameterWindows();
    qor::ledrin::verification::RegisterVerificationWindows();
    qor::ledrin::handover::RegisterHandoverWindows();
    // The developments namespace spreads its windows over three functions, one for each of its
    // headers. A new window in one of them needs no change here, but a new function does.
    qor::ledrin::developments::RegisterBalanceDevelopmentWindows();
    qor::ledrin::developments::RegisterPostalTreasuryWindows();
    qor::ledrin::developments::RegisterTitleDevelopmentWindows();
    qor::ledrin::balance_layouts::RegisterBalanceLayoutWindows();
    // The balance's "Voir Encaissements": the collection history on the payment account.
    qor::ledrin::ledger::TfrmBalances::SetLienEncaissements(
        {[](const QString& compteCgId) { return qor::ledrin::history::ExisteEncaissements(*qor::dmMain(), compteCgId); },
         qor::ledrin::history::OuvrirEncaissementsDuCompte, qor::ledrin::history::EncaissementsVisiblesSession});
    // The balance's "Voir Créances": the receivables list on the account.
    qor::ledrin::ledger::TfrmBalances::SetLienCreances(
        {qor::ledrin::receivables::CompteACreances, qor::ledrin::receivables::OuvrirCreancesDuCompte,
         qor::ledrin::receivables::CreancesVisiblesSession});
    // A printing failure in the preview reaches the user through the suite's message box.
    qor::report::ui::PreviewDialog::setErrorHandler(
        [](QWidget*, const QString& message) { qor::MessageDlgQOR(message, qor::mtError, qor::mbOKOnly, 0); });
    // RunProgram's result becomes the process exit code. CreateMainWindow is passed as a function
    // and not called here, so the main window is built only when RunProgram decides, after the
    // registrations above.
    return qor::RunProgram(argc, argv, qor::ledrin::Program(),
                           {QStringLiteral("Comptabilité"), QStringLiteral("Générale")}, qor::CreateMainWindow);
}
