#include "pilvo/references/ui/register_reference_windows.h"

#include "framework/ui/main_form.h"
#include "pilvo/references/ui/accounts_window.h"
#include "pilvo/references/ui/application_parameters_window.h"
#include "pilvo/references/ui/establishment_parameters_window.h"
#include "pilvo/references/ui/reference_windows.h"

namespace qor::pilvo {

namespace {

template <class T>
void liste(const char* action, TVisuOptions options) {
    // The user's rights on the action decide what the list allows.
    TMainForm::RegisterOpener(QString::fromLatin1(action), [options](const ActionDef& a, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<T>(a.windowCaption, mode, options);
    });
}

}  // namespace

void RegisterReferenceWindows() {
    liste<TfrmVisuServices>("ActionServices", voSelectionner | voAtteindre);
    liste<TfrmVisuDomaines>("ActionDomaines", voAtteindre);
    liste<TfrmVisuActivites>("ActionActivites", voSelectionner | voAtteindre);
    liste<TfrmVisuComptes>("ActionComptes", voSelectionner | voAtteindre);
    liste<TfrmVisuProcAchat>("ActionProcAchat", voAtteindre);
    TMainForm::RegisterOpener(QStringLiteral("ActionParamApplication"),
                              [](const ActionDef&, TFormMode) { TfrmParamAppli::ShowCreateModal(); });
    // Level 3 edits; any other level shows the parameters read only.
    TMainForm::RegisterOpener(QStringLiteral("ActionParamEtablissement"), [](const ActionDef&, TFormMode mode) {
        TfrmEtablissement::ShowEtablissement(mode == fmReadWrite ? 3 : 1);
    });
}

}  // namespace qor::pilvo
