#pragma once
// The openers of the receivables' menu actions, and the balance's way to the receivables of an account.
#include <QString>

#include "framework/form_modes.h"

namespace qor::ledrin::receivables {

void RegisterReceivableWindows();

// True when a class 4 account of the current establishment carries a live receivable version.
bool CompteACreances(const QString& compteCgId);
// The list on the account line of the current establishment: a consultation, read only and locked,
// off the agency; the agency's entry list otherwise.
void OuvrirCreancesDuCompte(const QString& ligneCompte);
// Whether the balance offers "Voir Créances": at its own agency, as the main window offers the
// receivables entry (visible and enabled); elsewhere, when the user has any access to that entry.
bool CreancesVisibles(bool agence, bool saisieVisible, bool saisieActive, TFormMode niveauSaisie);
// The same for the current establishment, main window and user.
bool CreancesVisiblesSession();

}  // namespace qor::ledrin::receivables
