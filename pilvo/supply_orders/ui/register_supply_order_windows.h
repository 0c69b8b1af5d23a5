#pragma once
// Opens the supply-order windows of this build from the main window's actions.
namespace qor::pilvo::supply_orders {

void RegisterSupplyOrderWindows();

}  // namespace qor::pilvo::supply_orders
