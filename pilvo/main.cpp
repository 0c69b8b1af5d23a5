// Pilvo, the budget-accounting program: its description over the suite's shell. Its subsystems'
// windows are not part of this build: their actions follow the rights and stay disabled.
#include "framework/ui/program_start.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/shell/ui/pilvo_start.h"

int main(int argc, char** argv) {
    qor::pilvo::RegisterStateQueries();
    return qor::RunProgram(argc, argv, qor::pilvo::Program(),
                           {QStringLiteral("Comptabilité"), QStringLiteral("Budgétaire")}, qor::pilvo::CreateMainWindow);
}
