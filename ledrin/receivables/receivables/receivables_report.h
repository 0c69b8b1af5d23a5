#pragma once
// The receivables report ("CREANCES EN COURS", or with the settled ones): one line per receivable,
// grouped by establishment with its totals, and the general total of the amounts and of what remains.
#include <memory>

#include "framework/report_heading.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace qor::ledrin::receivables {

// The list's filters in force, printed under each establishment's heading; empty when not chosen.
struct FiltresEtatCreances {
    QString debiteur;
    QString compte;     // number and label
    QString origine;    // its label
    QString trimestre;  // only with the pupils' origin
    bool parCompte = false;  // sorted by account: a total per account
};

// `creances`: TdmCreances' print query, open while the report lives. `selectionAvancee`: the text of
// the advanced selection's conditions, printed under the title when the list was selected so.
std::unique_ptr<report::Report> CreerEtatCreances(db::Dataset& creances, const TEntetePage& entete, bool soldees,
                                                  const QString& selectionAvancee = QString(),
                                                  const FiltresEtatCreances& filtres = {});

}  // namespace qor::ledrin::receivables
