#pragma once
// The chart services the main data module offers the whole program: whether the nomenclature is
// validated, the creation of an establishment's accounts from the reference chart, and the rebuild of
// the accounts each establishment may move. They work on the given workstation's connection; the
// caller holds the transaction.
#include <QChar>
#include <QString>

#include "framework/main_data_module.h"
#include "framework/session_context.h"

namespace qor::ledrin::ledger {

// CONSTANTES.NOMENCLATURE_REFERENCE or NOMENCLATURE_VERROUILLEE is "O" (trimmed, any case); no row
// gives false.
bool IsNomenclatureVerrouillee(TdmMain& dm);

// The establishment's accounts from the reference chart (server routine creer_comptes_cg); nothing
// unless the nomenclature is the national one or validated. `avecClasse5`: a main budget, which
// receives every class-5 account and subdivides its "INTET" accounts.
void CreerComptesCG(TdmMain& dm, const SessionContext& etablissement, bool avecClasse5);

// Rebuilds COMPTES_MOUVEMENTES: 'T' for every establishment, 'C' for the establishment when it is a
// budget annex without documents of its own, 'P' for the establishment and the annexes it supports.
// False (after the deletion) when the nomenclature is not validated.
bool InitComptesMouvementes(TdmMain& dm, const SessionContext& etablissement, QChar t);

}  // namespace qor::ledrin::ledger
