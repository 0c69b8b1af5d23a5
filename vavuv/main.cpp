// Vavuv, the cash-office program: its description over the suite's shell, the choice of the cash
// office in place of the establishment choice, and the windows of the subsystems this build holds.
#include "framework/message_dialog.h"
#include "framework/ui/program_start.h"
#include "platform/report/ui/preview_dialog.h"
#include "vavuv/expenses/ui/expense_windows.h"
#include "vavuv/closing/ui/closing_windows.h"
#include "vavuv/closing/ui/day_validation_wizard.h"
#include "vavuv/closing/ui/end_of_period_wizard.h"
#include "vavuv/closing/ui/statement_windows.h"
#include "vavuv/closing/ui/sub_journal_recap_window.h"
#include "vavuv/closing/ui/sub_journal_window.h"
#include "vavuv/closing/ui/transfer_windows.h"
#include "vavuv/operations/ui/operations_lists.h"
#include "vavuv/receipts/ui/history_windows.h"
#include "vavuv/receipts/ui/receipt_windows.h"
#include "vavuv/receptions/ui/reception_wizard.h"
#include "vavuv/shell/ui/general_table_window.h"
#include "vavuv/shell/ui/vavuv_start.h"
#include "vavuv/shell/vavuv_program.h"

int main(int argc, char** argv) {
    qor::vavuv::RegisterStateQueries();
    qor::vavuv::receptions::RegisterReceptionWindows();
    qor::vavuv::receipts::RegisterReceiptWindows();
    qor::vavuv::receipts::RegisterHistoryWindows();
    qor::vavuv::RegisterSituationWindows();
    qor::vavuv::operations::RegisterOperationWindows();
    qor::vavuv::expenses::RegisterExpenseWindows();
    qor::vavuv::closing::RegisterDayValidation();
    qor::vavuv::closing::RegisterClosingWindows();
    qor::vavuv::closing::RegisterStatementWindows();
    qor::vavuv::closing::RegisterEndOfPeriod();
    qor::vavuv::closing::RegisterTransferWindows();
    qor::vavuv::closing::RegisterSubJournalHistory();
    qor::vavuv::closing::RegisterSubJournalRecapHistory();
    // A printing failure in the preview reaches the user through the suite's message box.
    qor::report::ui::PreviewDialog::setErrorHandler(
        [](QWidget*, const QString& message) { qor::MessageDlgQOR(message, qor::mtError, qor::mbOKOnly, 0); });
    return qor::RunProgram(argc, argv, qor::vavuv::Program(),
                           {QStringLiteral("Régies de Recettes"), QStringLiteral("et d'Avances")},
                           [](qor::TdmMain& dm) { return qor::vavuv::CreateMainWindow(dm); });
}
