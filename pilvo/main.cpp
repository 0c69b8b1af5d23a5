// Pilvo, the budget-accounting program: its description over the suite's shell, and the windows of
// the subsystems this build holds; the other actions follow the rights and stay disabled.
#include "framework/message_dialog.h"
#include "pilvo/budget_decisions/ui/decision_entry_window.h"
#include "pilvo/budget_view/ui/register_budget_view_windows.h"
#include "pilvo/expense_situation/ui/register_expense_situation_windows.h"
#include "pilvo/expenses/mandating/ui/register_mandating_windows.h"
#include "pilvo/expenses/liquidations/ui/register_liquidation_windows.h"
#include "pilvo/expenses/commitments/ui/register_commitment_windows.h"
#include "pilvo/orders/reversal/ui/reversal_window.h"
#include "pilvo/orders/ui/slip_windows.h"
#include "pilvo/references/ui/register_reference_windows.h"
#include "pilvo/revenues/ui/register_revenue_windows.h"
#include "pilvo/revenues/reductions/ui/reduction_windows.h"
#include "pilvo/revenues/rectificatifs/ui/rectificatif_windows.h"
#include "pilvo/shell/ui/pilvo_start.h"
#include "pilvo/statements/ui/register_statement_windows.h"
#include "pilvo/suppliers/reaffectations/ui/register_reaffectation_windows.h"
#include "pilvo/suppliers/procurement_forecast/ui/register_procurement_windows.h"
#include "pilvo/suppliers/supplier_list/ui/register_supplier_list_windows.h"
#include "pilvo/suppliers/supplier_list/ui/supplier_list_window.h"
#include "pilvo/supply_orders/ui/register_supply_order_windows.h"
#include "pilvo/transfers/reversals/ui/reversal_reception_wizard.h"
#include "pilvo/supply_orders/ui/anticipated_reception_wizard.h"
#include "pilvo/transfers/ui/register_transfer_windows.h"
#include "pilvo/transfers/ui/supply_set_window.h"
#include "pilvo/supply_orders/ui/supply_orders_window.h"
#include "platform/report/ui/preview_dialog.h"
#include "pilvo/corrections/ui/corrections_windows.h"
#include "pilvo/corrections/ui/history_windows.h"
#include "pilvo/corrections/ui/documents_windows.h"
#include "pilvo/expenses/dao/ui/dao_slip_window.h"
#include "pilvo/catering/ui/register_catering_windows.h"
#include "pilvo/external/ui/pay_reception_wizard.h"

// All the wiring happens ahead of Demarrer, because the callbacks and registrations have to be in
// place when it takes over. main creates no application object before these calls, so anything
// added here should only hand over functions or record what can be opened later, and build no
// widget. No call sits in a try block: an exception leaving a registration would end the process
// before Demarrer is reached.
int main(int argc, char** argv) {
    qor::pilvo::references::RegisterReferenceWindows();
    qor::pilvo::budget_view::RegisterBudgetViewWindows();
    qor::pilvo::expense_situation::RegisterExpenseSituationWindows();
    qor::pilvo::statements::RegisterStatementWindows();
    qor::pilvo::reaffectations::RegisterReaffectationWindows();
    qor::pilvo::procurement_forecast::RegisterProcurementWindows();
    qor::pilvo::mandating::RegisterMandatingWindows();
    qor::pilvo::liquidations::RegisterLiquidationWindows();
    qor::pilvo::commitments::RegisterCommitmentWindows();
    qor::pilvo::supplier_list::RegisterSupplierListWindows();
    qor::pilvo::supply_orders::RegisterSupplyOrderWindows();
    // Shares the supply_orders namespace with the call above but is a registration of its own,
    // declared in a separate header, so a change to the list of supply-order windows has two
    // places to look at.
    qor::pilvo::supply_orders::RegisterAnticipatedReceptionWindow();
    qor::pilvo::budget_decisions::RegisterDecisionWindows();
    // The setter that follows joins two subsystems from here. Its lambda captures nothing, so it
    // holds no reference that could go stale, and the parent widget comes from the window making
    // the call, at the moment of the call.
    qor::pilvo::transfers::RegisterTransferWindows();
    // The supply-order entry window's "Transférer" opens the anticipated orders' sending window.
    qor::pilvo::supply_orders::TfrmVisuAppros::SetOuvreurTransfert(
        [](QWidget* parent) { qor::pilvo::transfers::OuvrirTransfertAppro(true, parent); });
    qor::pilvo::reversals::RegisterReversalReceptionWizard();
    qor::pilvo::revenues::RegisterRevenueWindows();
    qor::pilvo::reductions::RegisterReductionWindows();
    qor::pilvo::rectificatifs::RegisterRectificatifWindows();
    qor::pilvo::orders::RegisterSlipWindows();
    qor::pilvo::reversal::RegisterReversalWindows();
    // The supplier list's "Voir Reversements": the reversal window on the supplier.
    qor::pilvo::supplier_list::TfrmVisuFournisseurs::SetOuvertureReversements(
        [](const QString& fournisseur, qor::TFormMode mode) {
            // The list's form mode is not passed on as it stands: NiveauAcces converts it to the
            // access level given to ShowCreate. The supplier and UnFournisseur belong together,
            // the first saying which supplier and the second that the window is opened for one
            // supplier; changing one without the other would make the two arguments disagree.
            qor::pilvo::reversal::TfrmVisuBordereauxReversement::ShowCreate(
                QStringLiteral("PILVO"), qor::pilvo::orders::TfrmVisuBordereauxOrdres::NiveauAcces(mode), fournisseur,
                qor::pilvo::orders::TfrmVisuBordereauxOrdres::UnFournisseur);
        });
    qor::pilvo::corrections::RegisterCorrectionsWindows();
    qor::pilvo::corrections::RegisterHistoryWindows();
    qor::pilvo::corrections::RegisterDocumentsWindows();
    qor::pilvo::dao::RegisterDaoSlipWindows();
    qor::pilvo::catering::RegisterCateringWindows();
    qor::pilvo::external::RegisterExternalWindows();
    // A printing failure in the preview reaches the user through the suite's message box.
    qor::report::ui::PreviewDialog::setErrorHandler(
        [](QWidget*, const QString& message) { qor::MessageDlgQOR(message, qor::mtError, qor::mbOKOnly, 0); });
    // This must remain the last statement: a registration placed after it would run only once
    // Demarrer has returned. Its result becomes the exit code of the process.
    return qor::pilvo::Demarrer(argc, argv);
}
