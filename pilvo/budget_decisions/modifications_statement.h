#pragma once
// The statement of the modifications made to the budget ("Etat des modifications apportées au
// budget"): service by service, four to a page and grouped by service type, the budget of the
// exercise and every validated decision (vote, information, inscription d'office; never the
// authorising officer's), per decision or per decision and operation code, with the credits opened
// and the revenue forecasts, and the type's totals in the last page's fourth column. Every amount is
// gathered exactly; a decision keeps each of its validation dates (two inscriptions d'office of two
// dates print as two rows) and decisions print in their numbers' order.
#include <memory>

#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "framework/session_context.h"
#include "pilvo/statements/work_table.h"
#include "platform/report/report.h"

namespace qor::pilvo::budget_decisions {

class TdmEtatModifications {
  public:
    TdmEtatModifications(TdmMain& dm, const SessionContext& session);
    bool ExisteModifications();
    // `parTypeOperation`: one row per decision and operation code instead of one per decision.
    std::unique_ptr<statements::TableTravail> Construire(bool parTypeOperation);
    static std::unique_ptr<report::Report> CreerEtat(std::unique_ptr<statements::TableTravail> table, bool parTypeOperation,
                                                     const TEntetePage& entete);

  private:
    TdmMain& dm_;
    SessionContext session_;
    QString sql() const;
};

}  // namespace qor::pilvo::budget_decisions
