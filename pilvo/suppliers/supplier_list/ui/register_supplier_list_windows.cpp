#include "pilvo/suppliers/supplier_list/ui/register_supplier_list_windows.h"

#include "framework/ui/main_form.h"
#include "pilvo/suppliers/supplier_list/ui/supplier_list_window.h"

namespace qor::pilvo::supplier_list {

void RegisterSupplierListWindows() {
    // One list at most; its caption carries no establishment code (the suppliers are every
    // establishment's).
    TMainForm::RegisterOpener(QStringLiteral("ActionFournisseurs"), [](const ActionDef&, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<TfrmVisuFournisseurs>(QStringLiteral("Fournisseurs"), mode,
                                                         voSelectionner | voTrier | voAtteindre);
    });
}

}  // namespace qor::pilvo::supplier_list
