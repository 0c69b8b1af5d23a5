#pragma once
// The printed "Liste des réimputations saisies", over the rows of TdmReimputations::PreparerEdition:
// one line per receiving line with the source's and the new imputation's codes, the amount and the
// budgetary flag, a total per slip.
#include <QString>
#include <memory>

#include "framework/report_heading.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace qor::pilvo::reimputations {

// The subtitle: the kind (0 all, 1 mandates, 2 revenues), the selection (0 all .. 4 account) with the
// value's text, the order (0 chronological, 1 imputation).
QString TitreSelectionReimputations(int kind, int selection, const QString& valeur, int tri);

// `historique`: the history's print, "HISTORIQUE DES REIMPUTATIONS", with the rejection and the
// validation's or the certificate's number.
std::unique_ptr<report::Report> CreerListeReimputations(db::Dataset& lignes, const TEntetePage& entete,
                                                        const QString& titreSelection, int decimales, bool historique = false);

}  // namespace qor::pilvo::reimputations
