#pragma once
// Vavuv's side of the shared start: the connection and its checks (the framework's), then the refusal
// of a previous year's base, then the working date by Vavuv's own rule; and the context a data module
// of the cash office receives.
#include "framework/session_context.h"
#include "vavuv/shell/cash_offices.h"

namespace qor {
class TdmMain;
}

namespace qor::vavuv {

// Connects and checks the base; false when the start must end (the user was told). A previous
// year's base ("A") is refused with kExerciceAnterieur. Sets the working date.
bool ConnecterVavuv(TdmMain& dm);

// The context of a cash office's data modules: its establishment, the user, the year's settings.
SessionContext ContexteVavuv(const TVavuv& regie);

}  // namespace qor::vavuv
