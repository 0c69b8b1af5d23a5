/*
 * Binds action names to the code that opens the reference windows. The list windows share one
 * template, which stores a closure with the main form; when the action runs, that closure reads
 * the session, may refuse for want of an initial budget, then shows the window. The two parameter
 * windows have their own openers, which skip that check and the caption building.
 */
#include "pilvo/references/ui/register_reference_windows.h"

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "pilvo/references/ui/accounts_window.h"
#include "pilvo/references/ui/application_parameters_window.h"
#include "pilvo/references/ui/establishment_parameters_window.h"
#include "pilvo/references/ui/reference_windows.h"
#include "pilvo/shell/main_services.h"

namespace qor::pilvo::references {

namespace {

// `caption`: the window's caption; with `code` it ends with " - " and the establishment's code.
// `sansBudget`: the refusal while the establishment has no initial budget (empty: none).
template <class T>
void liste(const char* action, TVisuOptions options, const char* caption, bool code, const char* sansBudget = "") {
    // The closure runs after this call has returned, so it captures its own decoded copies of the
    // texts. UTF-8 decoding keeps accents such as the one in "Activités".
    const QString titre = QString::fromUtf8(caption), refus = QString::fromUtf8(sansBudget);
    TMainForm::RegisterOpener(QString::fromLatin1(action), [options, titre, code, refus](const ActionDef&, TFormMode mode) {
        // Read at each opening, not at registration, so the budget check and the caption follow
        // the establishment current at that moment.
        const SessionContext session = ContexteSession();
        // The order matters: an empty refusal skips the query, and dmMain() is tested before it is
        // dereferenced. With no main module the check is passed over and the list opens.
        if (!refus.isEmpty() && dmMain() && !MainServices(*dmMain(), session).ExisteBudgetInitial()) {
            MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
            return;
        }
        // The user's rights on the action decide what the list allows.
        TfrmModeleVisu::ShowCreate<T>(code ? titre + QStringLiteral(" - ") + session.etablissementId : titre, mode, options);
    });
}

}  // namespace

void RegisterReferenceWindows() {
    liste<TfrmVisuServices>("ActionServices", voSelectionner | voAtteindre, "Services de référence", true,
                            "Vous devez importer un budget pour pouvoir accéder aux services.");
    liste<TfrmVisuDomaines>("ActionDomaines", voAtteindre, "Domaines", true,
                            "Vous devez importer un budget pour pouvoir accéder aux domaines.");
    liste<TfrmVisuActivites>("ActionActivites", voSelectionner | voAtteindre, "Activités", true,
                             "Vous devez importer un budget pour pouvoir accéder aux activités.");
    // No refusal text, so this list opens even without an initial budget; for establishment
    // 0750001A its caption reads "Plan comptable - 0750001A".
    liste<TfrmVisuComptes>("ActionComptes", voSelectionner | voAtteindre, "Plan comptable", true);
    liste<TfrmVisuProcAchat>("ActionProcAchat", voAtteindre, "Procédures d'achat", false);
    TMainForm::RegisterOpener(QStringLiteral("ActionParamApplication"),
                              [](const ActionDef&, TFormMode) { TfrmParamAppli::ShowCreateModal(); });
    // Level 3 edits; any other level shows the parameters read only.
    TMainForm::RegisterOpener(QStringLiteral("ActionParamEtablissement"), [](const ActionDef&, TFormMode mode) {
        TfrmEtablissement::ShowEtablissement(mode == fmReadWrite ? 3 : 1);
    });
}

}  // namespace qor::pilvo::references
