#pragma once
// The printed list of the reductions waiting for their reduction order, over the rows of
// TdmReductions::PreparerEdition: one line per reduction with its budget line, amount, debtor, date,
// reference and number of supporting documents. The budget program never prints another currency.
#include <QString>
#include <memory>

#include "framework/report_heading.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace qor::pilvo::reductions {

// The selection title: the kind (the list's selection index, 0 all .. 4 account) with the value
// combo's text, then the order (0 chronological, 1 imputation). A kind or an order the list does not
// offer gives an empty title.
QString TitreSelectionReductions(int selection, const QString& valeur, int ordre);

std::unique_ptr<report::Report> CreerListeReductions(db::Dataset& lignes, const TEntetePage& entete,
                                                     const QString& titreSelection, int decimales);

}  // namespace qor::pilvo::reductions
