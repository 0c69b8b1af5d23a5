#pragma once

namespace qor::pilvo {

// The purchase forecast's windows and the market-heading list, opened from their actions.
void RegisterProcurementWindows();

}  // namespace qor::pilvo
