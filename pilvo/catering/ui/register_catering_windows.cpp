/*
 * Ties the catering actions to their handlers: one opens the entry window, the other three prepare
 * an edition and preview it. Nothing is prepared at registration, because the handlers look up the
 * data module, the session and the main form only when an action fires.
 */
#include "pilvo/catering/ui/register_catering_windows.h"

#include "framework/globals.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "pilvo/catering/prints/catering_prints.h"
#include "pilvo/catering/ui/catering_window.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::catering {

namespace {

// The captured edition is all that differs between the three print actions. A level of fmNone, a
// missing data module or an empty result from the preparation ends the action without a preview.
void edition(const char* action, catering_prints::TEditionSRH e) {
    TMainForm::RegisterOpener(QString::fromLatin1(action), [e](const ActionDef&, TFormMode mode) {
        if (mode == fmNone || !dmMain()) return;
        auto r = catering_prints::PreparerEditionSRH(e, *dmMain(), ContexteSession());
        if (r) report::ui::preview(*r, TMainForm::Instance());
    });
}

}  // namespace

void RegisterCateringWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionSuiviSRH"),
                              [](const ActionDef&, TFormMode mode) { TfrmSaisieSRH::Executer(mode, TMainForm::Instance()); });
    edition("ActionImpCalculSRH", catering_prints::TEditionSRH::CalculDetaille);
    edition("ActionEvolRecettes", catering_prints::TEditionSRH::EvolutionRecettes);
    edition("ActionVarCredNou", catering_prints::TEditionSRH::VariationCreditNourriture);
}

}  // namespace qor::pilvo::catering
