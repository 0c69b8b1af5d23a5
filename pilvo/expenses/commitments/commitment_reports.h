#pragma once
// The printed lists of the commitments awaiting liquidation, over the print query of TdmEngagements
// (PreparerEdition): the general list (one line per budget line of each commitment) and the list of
// their split over the procurement nomenclature (one line per split row). A4 landscape under the
// prints' one page header, the selection described under the title, a total at the end.
#include <QString>
#include <memory>

#include "framework/report_heading.h"
#include "pilvo/expenses/commitments/commitments.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace qor::pilvo::commitments {

// What the list window shows of its selection, for the header of a print.
struct TEnteteSelectionEngagements {
    int type = seTout;
    int origine = oeAucune;
    int tri = teServeur;
    QString valeur;      // the value combo's text as shown (kinds 1, 2, 3 and 13)
    QString conditions;  // the readable advanced conditions (kind 14), one per line
};

// The line under the title: origin text, selection text, sort text.
QString LigneSelectionEngagements(const TEnteteSelectionEngagements& s, bool marche);
// The advanced conditions as the header prints them: "Sélection avancée : ", a line break, then the
// conditions, every further line break followed by a tab. Empty for any other kind.
QString MemoSelectionAvancee(const TEnteteSelectionEngagements& s);

// Which information the selection allows, as flags (1 general, 4 market): general only for one domain
// or activity or an advanced condition on them; market only for an advanced condition on market
// headings or purchase procedures; both otherwise.
int InfosPossiblesEngagements(const TSelectionEngagements& selection);

// `edition`: tqEditionEng opened with information kind 0 (general) or 2 (market).
std::unique_ptr<report::Report> CreerListeEngagements(db::Dataset& edition, const TEntetePage& entete,
                                                      const TEnteteSelectionEngagements& selection);
std::unique_ptr<report::Report> CreerInfosMarcheEngagements(db::Dataset& edition, const TEntetePage& entete,
                                                            const TEnteteSelectionEngagements& selection);

}  // namespace qor::pilvo::commitments
