// Ledrin, the general-accounting program.
#include "framework/ui/program_start.h"
#include "ledrin/shell/ledrin_program.h"
#include "ledrin/shell/ui/main_window_start.h"

int main(int argc, char** argv) {
    return qor::RunProgram(argc, argv, qor::ledrin::Program(),
                           {QStringLiteral("Comptabilité"), QStringLiteral("Générale")},
                           qor::ledrin::CreateMainWindow);
}
