#pragma once

namespace qor::pilvo::procurement_forecast {

// The purchase forecast's windows and the market-heading list, opened from their actions.
void RegisterProcurementWindows();

}  // namespace qor::pilvo::procurement_forecast
