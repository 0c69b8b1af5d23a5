#pragma once
// The openers of the direct debits' menu actions, and the Banque de France calendar the shell's
// due-date alert reads at the choice of an establishment.
namespace qor::ledrin::direct_debits::ui {

void RegisterDirectDebitWindows();

}  // namespace qor::ledrin::direct_debits::ui
