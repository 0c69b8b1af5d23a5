#pragma once
// The draft journal printed from the session validation wizard before validating: the drafts of
// the establishment and values that the validation will number, with their totals.
#include <QChar>
#include <memory>

#include "ledrin/ledger/draft_journal_report.h"

namespace qor::ledrin::ledger {

class TdmAssistValidSession;

// Opens the wizard's draft journal (ListeBrouillard: a read failure is logged and the report is
// empty) and builds its report; the data module must outlive the report.
std::unique_ptr<report::Report> CreerBrouillardValidation(
    TdmAssistValidSession& dm, QChar valeurs, const TEntetePage& entete = TEntetePage::Courant());

}  // namespace qor::ledrin::ledger
