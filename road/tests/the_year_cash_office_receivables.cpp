// The receivables general accounting hands to a cash office to collect.
#include "road/tests/the_year.h"

namespace qor::road::annee {

// The accounting officer sends a cash office the receivables it may collect (not driven here yet).
void LAnnee::CreancesDeLaRegie() { Livres(QStringLiteral("créances de la régie")); }

}  // namespace qor::road::annee
