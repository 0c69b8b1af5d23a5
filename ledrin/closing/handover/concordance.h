// The concordance statement of a main budget and its annex budgets: each account of a link in the main
// budget (the annex's account, the liaison account) against the matching account of the annex (its
// treasury account, its liaison account), which must carry the opposite balance; printed only when
// every pair agrees, its flag set only when printing completed.
#pragma once

#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/closing/handover/handover_base.h"
#include "ledrin/ledger/general_journal.h"

namespace qor::report {
class Report;
}

namespace qor::ledrin::handover {

struct TConcordance {
    QString etabSupport, compteSupport, libelleCompteSupport;
    Currency debitSupport, creditSupport, soldeSupport;
    QString etabJum, patronymeEtJum, compteEtJum;
    Currency debitEtJum, creditEtJum, soldeEtJum;
    bool concordant = false;
};

std::unique_ptr<report::Report> CreerEtatConcordance(const std::vector<TConcordance>& lignes, const TEntetePage& entete);

class TdmConcordance : public TdmPassationMod {
  public:
    using TdmPassationMod::TdmPassationMod;
    // The lines, by main account number; `tousConcordants` whether every pair agrees.
    std::vector<TConcordance> ChargerConcordance(bool* tousConcordants = nullptr);
    // Prints when every line agrees (false otherwise: message 452, nothing printed).
    bool EditerConcordance(const TEntetePage& entete, const ledger::TApercu& apercu, bool* imprime = nullptr);
};

}  // namespace qor::ledrin::handover
