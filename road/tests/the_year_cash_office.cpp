// The cash office's end of period in the year.
#include "road/tests/the_year.h"

namespace qor::road::annee {

// The cash office closes its period (not driven here yet).
void LAnnee::FinDePeriodeDeLaRegie() { Livres(QStringLiteral("fin de période de la régie")); }

}  // namespace qor::road::annee
