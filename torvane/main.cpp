// Torvane, the administration program: its description over the suite's shell. Without its
// presence value in the installation's settings it ends at once, without a message.
#include "framework/ui/program_start.h"
#include "torvane/shell/torvane_program.h"
#include "torvane/shell/ui/torvane_start.h"

int main(int argc, char** argv) {
    if (!qor::torvane::InstallationPresente()) return 0;
    qor::torvane::RegisterStateQueries();
    return qor::RunProgram(argc, argv, qor::torvane::Program(),
                           {QStringLiteral("Administration"), QString()}, qor::torvane::CreateMainWindow);
}
