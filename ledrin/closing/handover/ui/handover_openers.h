#pragma once
// The handover's openers of Ledrin's main window: the parameters dialog behind its opening checks,
// the handover-day balances and the minutes printed from the menu, the validation wizard, the
// concordance window, the inventory and the cash minutes (from the handover menu, origin 0, or as
// ordinary documents, origin 1).
#include "ledrin/ledger/general_journal.h"

namespace qor {
class TdmMain;
class TEtablissement;
}  // namespace qor

namespace qor::ledrin::handover {

// The first refusal of the checks the parameters dialog opens behind (its message number), 0 none:
// 495, 496 drafts left; 517, 522 another establishment's opening or change of map under way; 519 the
// establishment's group not closed; 689, 690, 691 the agency's ministry, academy, the collectivity.
int ControlerOuvertureParametres(TdmMain& dm, const TEtablissement& etab);

// The warnings an opener gives before its window, which never stop it. Payments: information 497 when
// external, manual or payment-order lines await validation, on the current exercise's base only.
// Drafts: 498 when the establishment's general-values brouillard is not empty, 499 when its
// inactive-values one is not, then the payments'. A document opened from the handover menu (origin 0)
// gives the payments' warning, the same document among the other documents (origin 1) the drafts'.
void AvertirPaiements(TdmMain& dm);
void AvertirBrouillards(TdmMain& dm);
void AvertirDocument(TdmMain& dm, int origine);

// The preview the openers' prints go through (tests replace it; empty: the screen preview).
void SetApercuPassation(ledger::TApercu apercu);

// The bodies of the print entries (kind 1 general values, 0 inactive values).
void ImprimerBalancePassation(int genre);
void ImprimerDocumentsPV();

void RegisterHandoverWindows();

}  // namespace qor::ledrin::handover
