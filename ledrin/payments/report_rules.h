#pragma once
// What the payment lists draw on their rows besides the values: the rule under the row at which a page
// has printed a given number of rows, and the check box of a flag column.
#include <QString>

#include "platform/report/report.h"

namespace qor::ledrin::payments {

// A rule under the detail row `ligne`, across `largeur` mm, printed only on the row that follows the
// first `dejaImprimees` rows of each page. It takes the band's before-print hook.
void RegleApresLignesDeLaPage(report::Band& ligne, double largeur, int dejaImprimees);

// A flag's check box, centred in its column [x, x + largeur), ticked when the field `champ` holds "X".
void CaseACocher(report::Band& ligne, const QString& champ, double x, double largeur);

}  // namespace qor::ledrin::payments
