// Ledrin, the general-accounting program.
#include "framework/ui/program_start.h"
#include "ledrin/ledger/ui/register_balance_windows.h"
#include "ledrin/ledger/ui/register_journal_windows.h"
#include "ledrin/ledger/ui/register_ledger_windows.h"
#include "ledrin/ledger/ui/register_reference_windows.h"
#include "ledrin/shell/ledrin_program.h"
#include "ledrin/shell/ui/main_window_start.h"

int main(int argc, char** argv) {
    // The windows of the subsystems this build holds; the other actions stay disabled.
    qor::RegisterLedgerWindows();
    qor::RegisterJournalWindows();
    qor::RegisterBalanceWindows();
    qor::RegisterReferenceWindows();
    return qor::RunProgram(argc, argv, qor::ledrin::Program(),
                           {QStringLiteral("Comptabilité"), QStringLiteral("Générale")},
                           qor::ledrin::CreateMainWindow);
}
