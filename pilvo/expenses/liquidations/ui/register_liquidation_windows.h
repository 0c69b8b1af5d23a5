#pragma once
// Registers the liquidations list and the list of waiting DAOs with the main window's openers, by
// action name.
namespace qor::pilvo::liquidations {

void RegisterLiquidationWindows();

}  // namespace qor::pilvo::liquidations
