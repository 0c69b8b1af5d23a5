#pragma once
// Every way the budget program computes the credit still available on a budget line, in one place:
// the arithmetic on a line's counters (for code that holds them in memory) and the SQL expressions
// the queries sum with (so a screen never writes its own variant). Each variant keeps its name:
//   expense                BUDGETISE - CHARGES_BRUTES - ENGAGEMENTS_EN_COURS - LIQUIDATIONS_EN_COURS
//                          + REVERSEMENTS (overrun check, pickers, grids, frames)
//   revenue, overrun check BUDGETISE - RECETTES_BRUTES + ANNULATIONS_RECETTES (the revenue in course
//                          is not subtracted: the document being saved is part of it)
//   revenue to recover     BUDGETISE - RECETTES_BRUTES - RECETTES_EN_COURS + ANNULATIONS_RECETTES
//                          (pickers, grids, budget view)
//   service credits        CREDITS - MOUVEMENTS of the service (what the service was given; a
//                          commitment does not move it: the overrun check of a restricted service)
//   service available      the expense or revenue variant summed over every line of the service
//                          (the picker's service row and the budget view's services)
//   net of pending         availability - pending lowering operations emitted + pending raising
//                          operations emitted + every pending operation received (budget
//                          modifications entered but not yet validated)
#include <QString>

#include "platform/text/currency.h"

namespace qor::pilvo::budget {

// A budget line's counters (an IMPUTATIONS row, or their sums over several lines).
struct CompteursLigne {
    Currency budgetise, chargesBrutes, reversements, engagementsEnCours, liquidationsEnCours;
    Currency recettesBrutes, annulationsRecettes, recettesEnCours;
};

// The variants, by name.
enum class FormuleDisponible {
    Depense,             // expense side
    RecetteControle,     // revenue side, overrun check
    RecetteARecouvrer,   // revenue side, what remains to recover (pickers, grids, view)
};

Currency Disponible(FormuleDisponible formule, const CompteursLigne& c);
Currency CreditsService(Currency credits, Currency mouvements);

// What is still available on a service, as one SQL value: the variant summed over every budget line
// of the service whose id the enclosing query gives as `serviceId` ("s.service_id"); 0 without line.
// The picker's service row and the budget view's services read it, so a commitment moves both alike.
// `serviceId` must be a column ("name" or "alias.name"); anything else raises std::invalid_argument.
QString DisponibleServiceSQL(FormuleDisponible formule, const QString& serviceId);

// Pending budget modifications on one line (or group of lines).
struct ModificationsEnAttente {
    Currency emisesEnBaisse;   // emitted by an operation whose code lowers its emitting line ("M")
    Currency emisesEnHausse;   // emitted by an operation whose code raises it ("P")
    Currency recues;           // received by any operation
};
Currency DisponibleNetDesModifications(Currency disponible, const ModificationsEnAttente& m);

// The SQL of a variant over the columns of an IMPUTATIONS alias ("I" gives "I.BUDGETISE - ..."; an
// empty alias gives bare columns). `somme` sums each column: SUM(I.BUDGETISE) - SUM(...) ...
// The alias must be a plain name (letters, digits, "_"); anything else raises std::invalid_argument.
QString DisponibleSQL(FormuleDisponible formule, const QString& alias, bool somme);
// The same arithmetic inside one SUM(...), the form the overrun check and the grids read.
QString SommeDisponibleSQL(FormuleDisponible formule, const QString& alias);

}  // namespace qor::pilvo::budget
