// The handover-day balance ("balance définitive"), once for the general values ("23") and once for
// the inactive values ("23BIS"): the rows of the accounts with ledger lines, opening-balance entries
// apart except on the opening-balance accounts ("BLOUV"), and the print whose flag is set only once
// printing completed.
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

struct LigneBalancePassation {
    QString classe, compte;
    std::int64_t compteId = 0;
    Currency debitBE, creditBE, debitOP, creditOP;
};

// Kind 1 the general values, 0 the inactive values.
std::unique_ptr<report::Report> CreerEtatBalancePassation(const std::vector<LigneBalancePassation>& lignes, int genre,
                                                          const TEntetePage& entete);

class TdmPassationBalance : public TdmPassationMod {
  public:
    using TdmPassationMod::TdmPassationMod;
    std::vector<LigneBalancePassation> Lignes(int genre);
    // Prints through `apercu`; the document's flag goes to "O" only when printing completed. False
    // when the establishment has no account of the kind with movements (messages 500, 501).
    bool imprimerValeurs(int genre, const TEntetePage& entete, const ledger::TApercu& apercu, bool* imprime = nullptr);
    // Its two halves, whose failures are told apart: the print alone (false when no account of the
    // kind moved; `imprime` says whether printing completed), then the kind's printed flag of the
    // handover under way, in its own transaction.
    bool Imprimer(int genre, const TEntetePage& entete, const ledger::TApercu& apercu, bool* imprime);
    void EnregistrerImpression(int genre);
};

}  // namespace qor::ledrin::handover
