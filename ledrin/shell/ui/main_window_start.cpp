#include "ledrin/shell/ui/main_window_start.h"

#include "framework/main_data_module.h"

namespace qor::ledrin {

std::unique_ptr<QWidget> CreateMainWindow(TdmMain& dm) {
    if (!dm.Connecter()) return nullptr;
    // The login comes next; until it exists the start ends here, without any user.
    dm.RequestTerminate();
    return nullptr;
}

}  // namespace qor::ledrin
