#pragma once
// The printed lists of the pending reversements, over the rows of TdmReversements::PreparerEdition:
// "Reversement en attente d'édition" (one line per reversement with its budget line, amount,
// supplier, date, reference and credit note, pieces; its total) and "Affectation des reversements"
// (one line per market line of non-zero amount; the reversement's own columns on its first line and
// again at the top of each page; the total of the market amounts).
#include <QString>
#include <memory>

#include "framework/report_heading.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace qor::pilvo::reversements {

// The selection line: the kind (0 all .. 6 credit note) with the value's text, then the order (0
// chronological, 1 imputation); empty for a kind or order the list does not offer. The market split's
// line (`marche`) writes "Pour l'activite " and parts the order by " - ".
QString TitreSelectionReversements(int selection, const QString& valeur, int tri, bool marche = false);

std::unique_ptr<report::Report> CreerListeReversements(db::Dataset& lignes, const TEntetePage& entete,
                                                       const QString& titreSelection, int decimales);
std::unique_ptr<report::Report> CreerAffectationsReversements(db::Dataset& lignes, const TEntetePage& entete,
                                                              const QString& titreSelection, int decimales);

}  // namespace qor::pilvo::reversements
