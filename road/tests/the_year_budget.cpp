// The year's budget stops: the budget prepared outside the suite received, a budget decision voted.
#include "road/tests/the_year.h"

namespace qor::road::annee {

// The budget prepared outside the suite, received by the budget program: the demonstration base
// already holds the year's voted budget and carries no preparation archive, so this stop will run
// the budget reception once the year starts from an empty budget and such an archive.
void LAnnee::BudgetRecu() { Livres(QStringLiteral("budget reçu")); }

// A budget decision voted and validated: will open credit on the expense lines before the
// commitments, through the decisions' entry and management sessions (not driven here yet).
void LAnnee::DecisionModificative() { Livres(QStringLiteral("décision modificative")); }

}  // namespace qor::road::annee
