#include "framework/ui/list_refresh.h"

#include <QApplication>
#include <QTimer>

#include "framework/commit_hook.h"
#include "framework/main_data_module.h"
#include "framework/ui/list_window.h"

namespace qor {

namespace {

// The refresh waits while the program is busy: a modal dialog open or a transaction under way.
constexpr int kAttenteMs = 250;
bool g_demande = false;

void diffuser(TdmMain* dm) {
    if (dmMain() != dm) {  // the module is gone (the program ends, or a test replaced it)
        g_demande = false;
        return;
    }
    if (QApplication::activeModalWidget() || dm->InTransaction()) {
        QTimer::singleShot(kAttenteMs, qApp, [dm] { diffuser(dm); });
        return;
    }
    g_demande = false;
    PostRefreshAll();
}

}  // namespace

void RafraichirListesApresValidation(TdmMain& dm) {
    TdmMain* module = &dm;
    DefinirApresValidation(dm, [module] {
        if (g_demande || !qApp) return;
        g_demande = true;
        QTimer::singleShot(0, qApp, [module] { diffuser(module); });
    });
}

}  // namespace qor
