/*
 * Binds the receipts' windows to their openers in one call: the pour ordre windows first, then the
 * bank lists with the profile filled here, then the menu action that shows the receipts list.
 */
#include "ledrin/receipts/ui/receipt_openers.h"

#include "framework/ui/bank_windows.h"
#include "framework/ui/main_form.h"
#include "ledrin/receipts/ui/pour_ordre_windows.h"
#include "ledrin/receipts/ui/receipts_window.h"

namespace qor::ledrin::receipts {

void RegisterReceiptWindows() {
    RegisterPourOrdreWindows();
    // The accounting post's help pages, and its town list goes to the town created.
    ProfilFenetresBanques banques;
    banques.aideListeAgences = 10110;
    banques.aideFicheAgences = 10111;
    banques.aideListeVilles = 10120;
    banques.aideFicheVilles = 10121;
    banques.villesSurCreee = true;
    RegisterBankListWindows(banques);
    // Captures nothing: caption and mode come with the call.
    TMainForm::RegisterOpener(QStringLiteral("ActionEncaissementsSaisie"), [](const ActionDef& action, TFormMode mode) {
        TfrmVisuEncaissementsSaisie::ShowCreate(action.windowCaption, mode);
    });
}

}  // namespace qor::ledrin::receipts
