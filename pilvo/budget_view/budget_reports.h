#pragma once
// The three prints of the budget view, on A4 portrait under the prints' one page header: the global
// list (one line per side and service), the detailed list (per domain and activity, and per account
// on the revenue side, each side on pages of its own) and the one-page budget balance.
#include <memory>

#include "framework/report_heading.h"
#include "pilvo/budget_view/budget_data.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace qor::pilvo::budget_view {

// `lignes`: TdmBudget::OuvrirGlobal, open while the report lives.
std::unique_ptr<report::Report> CreerEtatGlobal(db::Dataset& lignes, const TEntetePage& entete,
                                                const QString& titre);
// `lignes`: TdmBudget::OuvrirDetail for the selection (3: one service).
std::unique_ptr<report::Report> CreerEtatDetail(db::Dataset& lignes, const TEntetePage& entete,
                                                const QString& titre, int selection);
std::unique_ptr<report::Report> CreerEtatEquilibre(const TEquilibre& equilibre, const TEntetePage& entete);

// A print ready for the preview: the rows it reads (kept open while the report lives) and the report.
// Every figure is read before the report exists, so a failing query raises and leaves nothing that
// could be previewed or printed in part.
struct TImpressionBudget {
    std::unique_ptr<db::Query> lignes;
    std::unique_ptr<report::Report> etat;
};
// The page header of the establishment of the module's session.
TEntetePage EnteteBudget(TdmBudget& dm);
// Selection 0 all, 1 expenses, 2 revenue.
TImpressionBudget PreparerGlobal(TdmBudget& dm, int selection);
// Selection 0 to 3; for 3 the node gives the service (its ServiceReferenceId).
TImpressionBudget PreparerDetail(TdmBudget& dm, int selection, const TInfoNode* noeud);
TImpressionBudget PreparerEquilibre(TdmBudget& dm);

}  // namespace qor::pilvo::budget_view
