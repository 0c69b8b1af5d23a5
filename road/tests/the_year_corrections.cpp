// The year's corrections: a re-imputation and a reversement, and the year-end reversal.
#include "road/tests/the_year.h"

namespace qor::road::annee {

// A re-imputation and a reversement certified (not driven here yet).
void LAnnee::ReimputationEtReversement() { Livres(QStringLiteral("réimputation et reversement")); }

// The year-end reversal of the provisional items (not driven here yet).
void LAnnee::ExtourneDeFinDExercice() { Livres(QStringLiteral("extourne de fin d'exercice")); }

}  // namespace qor::road::annee
