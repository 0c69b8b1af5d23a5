#include "pilvo/shell/ui/pilvo_start.h"

#include "framework/ui/main_window_start.h"
#include "pilvo/shell/pilvo_program.h"

namespace qor::pilvo {

SplashTexts Splash() { return {QStringLiteral("Comptabilité"), QStringLiteral("Budgétaire")}; }

int Demarrer(int argc, char** argv) {
    RegisterStateQueries();
    return RunProgram(argc, argv, Program(), Splash(), qor::CreateMainWindow);
}

}  // namespace qor::pilvo
