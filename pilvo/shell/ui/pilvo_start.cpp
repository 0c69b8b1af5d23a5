#include "pilvo/shell/ui/pilvo_start.h"

#include "framework/ui/list_refresh.h"
#include "framework/ui/main_window_start.h"
#include "pilvo/shell/pilvo_program.h"

namespace qor::pilvo {

SplashTexts Splash() { return {QStringLiteral("Comptabilité"), QStringLiteral("Budgétaire")}; }

std::unique_ptr<QWidget> CreerFenetrePrincipale(TdmMain& dm) {
    std::unique_ptr<QWidget> fenetre = qor::CreateMainWindow(dm);
    // A save anywhere in the program has its open lists re-read: no list keeps stale figures until
    // "Actualiser".
    if (fenetre) RafraichirListesApresValidation(dm);
    return fenetre;
}

int Demarrer(int argc, char** argv) {
    RegisterStateQueries();
    return RunProgram(argc, argv, Program(), Splash(), CreerFenetrePrincipale);
}

}  // namespace qor::pilvo
