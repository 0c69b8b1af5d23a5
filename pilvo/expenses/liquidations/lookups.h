#pragma once
// Turning the codes and identifiers a document carries into the establishment's budget line, account,
// reference account or service. They run on the caller's connection inside the caller's transaction,
// and catch no server error: the caller's transaction and retry loop decide.
#include <QString>
#include <cstdint>

namespace qor {
class TdmMain;
}

namespace qor::pilvo::liquidations {

// The budget line of (service, domain, activity, account): an id of -1 means "none", looked up as IS
// NULL and written as NULL (the service too is compared by equality, so -1 is never found). True only
// when the line already existed; with `creer` a missing line is inserted (VALIDE 'O') under a new
// identifier and the result is false: a caller that asked for creation reads the id, not the result.
// Without `creer` and no line, the id is -1.
bool RechercheImputation(TdmMain& dm, int serviceId, int domaineId, int activiteId, int compteId, bool creer,
                         int& imputationId);

// The establishment's account for a reference account, opened when the establishment has none yet
// (MainServices::CompteEtablissement: a base refusing the new account other than by a lock wait
// stops the save with EDBMAJImpossible).
int RechercheCompte(TdmMain& dm, const QString& etablissementId, int compteReferenceId);

// The reference account of that number; -1 when none.
int RechercheCompteReference(TdmMain& dm, const QString& numero);

// The expense service (UTILISATION "D") of the establishment whose reference carries that code; -1
// when none. Only the establishment's own services are looked at: a service of the same code in
// another establishment never answers.
int RechercheService(TdmMain& dm, const QString& etablissementId, const QString& code);

}  // namespace qor::pilvo::liquidations
