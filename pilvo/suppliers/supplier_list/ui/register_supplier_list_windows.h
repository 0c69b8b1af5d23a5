#pragma once

namespace qor::pilvo::supplier_list {

// Registers with the main window the opener of the supplier list ("ActionFournisseurs").
void RegisterSupplierListWindows();

}  // namespace qor::pilvo::supplier_list
