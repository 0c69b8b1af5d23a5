#pragma once
// The two printed balances over the lines TdmBalances::SelectionImpression keeps: the detailed report
// (opening, operations and total on each side, then the balances) and the total report (debit and
// credit totals, then the balances). Both group the accounts by class with a class total, and end
// with the grand totals. Amounts reach the report as numbers; each line's balances are computed from
// its debit and credit amounts.
#include <QDate>
#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "ledrin/ledger/balances.h"
#include "framework/report_heading.h"
#include "platform/report/report.h"

namespace qor::ledrin::ledger {

// What the print dialog chose.
struct TChoixImpression {
    bool sautPage = false;
    std::array<int, 8> classes{1, 1, 1, 1, 1, 1, 1, 1};
    int balanceId = -1;
    QString code;
    std::int64_t compteId = -1;
};

// The report for the lines: presentation 'D' the detailed report, any other the total report.
std::unique_ptr<report::Report> CreerEtatBalance(const std::vector<TLigneImpression>& lignes, QChar valeurs,
                                                 QChar presentation, const TChoixImpression& choix,
                                                 const TEntetePage& entete);

}  // namespace qor::ledrin::ledger
