#include "pilvo/references/ui/register_reference_windows.h"

#include "framework/ui/main_form.h"
#include "pilvo/references/ui/accounts_window.h"
#include "pilvo/references/ui/application_parameters_window.h"
#include "pilvo/references/ui/establishment_parameters_window.h"
#include "pilvo/references/ui/reference_windows.h"

namespace qor::pilvo::references {

namespace {

// `caption`: the window's own caption when the action names none.
template <class T>
void liste(const char* action, TVisuOptions options, const char* caption) {
    // The user's rights on the action decide what the list allows.
    const QString titre = QString::fromUtf8(caption);
    TMainForm::RegisterOpener(QString::fromLatin1(action), [options, titre](const ActionDef& a, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<T>(a.windowCaption.isEmpty() ? titre : a.windowCaption, mode, options);
    });
}

}  // namespace

void RegisterReferenceWindows() {
    liste<TfrmVisuServices>("ActionServices", voSelectionner | voAtteindre, "Services");
    liste<TfrmVisuDomaines>("ActionDomaines", voAtteindre, "Domaines");
    liste<TfrmVisuActivites>("ActionActivites", voSelectionner | voAtteindre, "Activités");
    liste<TfrmVisuComptes>("ActionComptes", voSelectionner | voAtteindre, "Plan comptable");
    // Captioned by the action that opens it.
    liste<TfrmVisuProcAchat>("ActionProcAchat", voAtteindre, "Procédures d'achat");
    TMainForm::RegisterOpener(QStringLiteral("ActionParamApplication"),
                              [](const ActionDef&, TFormMode) { TfrmParamAppli::ShowCreateModal(); });
    // Level 3 edits; any other level shows the parameters read only.
    TMainForm::RegisterOpener(QStringLiteral("ActionParamEtablissement"), [](const ActionDef&, TFormMode mode) {
        TfrmEtablissement::ShowEtablissement(mode == fmReadWrite ? 3 : 1);
    });
}

}  // namespace qor::pilvo::references
