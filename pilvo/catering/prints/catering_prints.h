#pragma once
// The three prints of the catering service, read from what was last saved (never from an entry
// window's tables): "Calcul détaillé du SRH" (pièce B4.1.1, B3.1.1 for a budget annex: the constants
// of the revenues, the detailed calculation with the food credit and the average unit cost, the
// budget of the service by domain and activity), "Evolution des recettes" (each revenue beside its
// budget-preparation copy) and "Variation du Crédit Nourriture" (the forecast beside what the
// catering service's budget lines recorded). Landscape A4; a value that differs from its
// budget-preparation copy prints in bold italic. Every shared charge prints, however many there are.
#include <QString>
#include <memory>

#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "platform/report/report.h"

namespace qor::pilvo::catering_prints {

enum class TEditionSRH { CalculDetaille, EvolutionRecettes, VariationCreditNourriture };

class TdmSRHImp {
  public:
    TdmSRHImp(TdmMain& dm, const SessionContext& session);

    // `tables`: 0 Table 2 only, 1 Table 3 only, 2 Tables 1 and 2, 3 all three.
    std::unique_ptr<report::Report> CalculSRH(int tables = 3);
    std::unique_ptr<report::Report> EvolutionRecettes();
    std::unique_ptr<report::Report> VariationCreditNourriture();

  private:
    TdmMain& dm_;
    SessionContext session_;
};

// What the main window's three actions run: the saved service must balance (the user is told
// otherwise and nothing is returned), then the print is prepared.
std::unique_ptr<report::Report> PreparerEditionSRH(TEditionSRH edition, TdmMain& dm, const SessionContext& session);

}  // namespace qor::pilvo::catering_prints
