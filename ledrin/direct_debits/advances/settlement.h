#pragma once
// The settlement of advances (TdmAssistSoldeAvances): for one establishment, each debtor's remaining
// advance (AVANCES_EX_ANT + VERSE - UTILISE - DEGAGE) applied to his unpaid receivables subject to
// direct debit, oldest first, by the run's allocation; the whole recorded as one "pour ordre" receipt
// through the run's writer (its lines counted in the receivables by the receipts' writer) and the
// debtors' UTILISE. The establishment's flag "E" keeps a run or another settlement out while it posts;
// the debtors and receivables are read again under lock inside the settlement's transaction. No widgets.
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "framework/session_context.h"
#include "ledrin/direct_debits/run/debit_run.h"
#include "ledrin/direct_debits/run/records.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::direct_debits::advances {

struct SoldeAvances {
    std::vector<run::Affectation> creances;                    // the amount applied to each receivable
    std::vector<std::pair<std::int64_t, Currency>> debiteurs;  // the total applied for each debtor
    Currency total;
    bool Vide() const { return debiteurs.empty(); }
};

struct ResultatSolde {
    bool effectue = false;  // the settlement ran to its end (a receipt or nothing to apply)
    int numero = 0;         // the receipt's number, 0 when none was generated
    QString resultat, detail;
};

class TdmAssistSoldeAvances {
  public:
    TdmAssistSoldeAvances(TdmMain& dm, const SessionContext& ctx);

    // The establishments the user may access that collect by direct debit in general accounting.
    std::vector<run::EtablissementRun> OuvrirEtablissements();
    // What the settlement would apply now; `verrou` reads the debtors and receivables under lock (inside
    // the settlement's transaction).
    SoldeAvances CalculerSolde(const QString& etablissement, bool verrou = false);
    // "Terminer": the flag, the settlement's transaction, the flag released on every path. The result
    // page's texts; nothing is posted when the flag is held elsewhere, and it says so. `avantValidation`
    // (tests) runs just before the commit.
    ResultatSolde Executer(const QString& etablissement, const std::function<void()>& avantValidation = {});

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    run::TdmAssistPrelevement run_;
};

}  // namespace qor::ledrin::direct_debits::advances
