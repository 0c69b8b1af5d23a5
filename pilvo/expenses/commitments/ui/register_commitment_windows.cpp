#include "pilvo/expenses/commitments/ui/register_commitment_windows.h"

#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "pilvo/expenses/commitments/ui/commitment_list_window.h"

namespace qor::pilvo::commitments {

void RegisterCommitmentWindows() {
    // One list at most; its caption ends with the establishment's code.
    TMainForm::RegisterOpener(QStringLiteral("ActionEngagements"), [](const ActionDef&, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<TfrmVisuEngagements>(
            QStringLiteral("Engagements - ") + ContexteSession().etablissementId, mode, voSelectionner | voTrier);
    });
}

}  // namespace qor::pilvo::commitments
