// The year's online payments.
#include "road/tests/the_year.h"

namespace qor::road::annee {

// An online-payment exchange (not driven here yet).
void LAnnee::PaiementsEnLigne() { Livres(QStringLiteral("paiements en ligne")); }

}  // namespace qor::road::annee
