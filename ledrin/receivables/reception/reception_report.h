#pragma once
// What a receivable reception is about to do, printed for the user: the receivables to receive (or
// already existing, or on other accounts) and the overpayments, built from the reception list.
#include <memory>

#include "framework/report_heading.h"
#include "ledrin/receivables/reception/receivable_reception.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::ledrin::receivables_reception {

// Mode 0: the receivables to receive; 1: those already existing (pupils: existing constatations);
// 2: the pupil receivables on other accounts. Credit notes count negatively in the total.
std::unique_ptr<report::TableDataSource> PreparerVisuCreances(const TdmAssistRecepCreance& dm, int mode, int genre);
std::unique_ptr<report::Report> EditerVisuCreances(const report::TableDataSource& lignes, int mode, int genre,
                                                   const TEntetePage& entete);

// The state of the existing external-revenue receivables that already carry a litigation letter,
// before the reception changes them: one row per current version of such a receivable. Empty when
// none has a letter.
std::unique_ptr<report::TableDataSource> PreparerEtatCreances(TdmAssistRecepCreance& dm);
std::unique_ptr<report::Report> EditerEtatCreances(const report::TableDataSource& lignes, const TEntetePage& entete);

// The entries with an overpayment, and their report ("TROP-PERCUS ELEVES"...).
std::unique_ptr<report::TableDataSource> PreparerTropPercus(const TdmAssistRecepCreance& dm, int genre);
std::unique_ptr<report::Report> EditerTropPercus(const report::TableDataSource& lignes, int genre,
                                                 const TEntetePage& entete);

}  // namespace qor::ledrin::receivables_reception
