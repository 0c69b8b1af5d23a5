#pragma once
// The openers of the receivables' menu actions, and the balance's way to the receivables of an account.
#include <QString>

namespace qor::ledrin::receivables {

void RegisterReceivableWindows();

// True when a class 4 account of the current establishment carries a live receivable version.
bool CompteACreances(const QString& compteCgId);
// The list on the account line of the current establishment: a consultation, read only and locked,
// off the agency; the agency's entry list otherwise.
void OuvrirCreancesDuCompte(const QString& ligneCompte);

}  // namespace qor::ledrin::receivables
