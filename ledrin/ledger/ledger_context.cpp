/*
 * Takes a snapshot of the global establishment; without one the identifiers stay empty, so
 * EstAgence and EstSACD both answer false.
 */
#include "ledrin/ledger/ledger_context.h"

#include "framework/establishments.h"
#include "framework/globals.h"

namespace qor {

TEtabCompta TEtabCompta::Courant() {
    TEtabCompta e;
    if (EtablissementCourant) {
        e.id = EtablissementCourant->ETABLISSEMENT_ID;
        e.agence = EtablissementCourant->AGENCE_ID;
        e.typeStructure = EtablissementCourant->TYPE_STRUCTURE;
    }
    return e;
}

}  // namespace qor
