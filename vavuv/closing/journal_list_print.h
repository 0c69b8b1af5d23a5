#pragma once
// The printed list of the general journals' lines, as the list tab selected them: a group per
// entry, the journal and entry numbers not repeated on consecutive rows nor the date within one
// journal, zero amounts blank, the debit and credit totals summed from the amounts.
#include <QString>
#include <memory>
#include <vector>

#include "vavuv/closing/general_journal.h"

namespace qor::vavuv::closing {

// `selection`: "Sélection sur ..." as the list was chosen (empty for everything).
std::unique_ptr<report::Report> DocumentListeJournaux(TdmJournal& dm, const std::vector<TLigneJournal>& lignes,
                                                     const QString& selection);

}  // namespace qor::vavuv::closing
