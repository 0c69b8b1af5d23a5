#pragma once
// The statements of one debtor's operations of the year, as the debtor form's dialogs show and print
// them: his direct debits (a rejected advance shown between parentheses and left out of the total; a
// rejected adjustment counted) and his refunds.
#include <QDate>
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/direct_debits/debtors/debtors.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor::ledrin::direct_debits::debtors {

// A direct debit or a refund of the debtor: the due date's settlement date, the amount, the reject
// ("A" before or "P" after the settlement date, empty without reject) and the due date's kind ("AV"
// advance, "AJ" adjustment).
struct LigneOperation {
    QDate echeance;
    Currency montant;
    QString rejet, avanceAjust;
    bool AvanceRejetee() const { return !rejet.isEmpty() && avanceAjust == QLatin1String("AV"); }
};

// The debtor's direct debits collected in runs launched in `exercice`, by settlement date.
std::vector<LigneOperation> LirePrelevements(TdmMain& dm, std::int64_t debiteurId, int exercice);
// The debtor's refunds of adjustment runs launched in `exercice`, by settlement date.
std::vector<LigneOperation> LireRemboursements(TdmMain& dm, std::int64_t debiteurId, int exercice);
// Every amount but the rejected advances'.
Currency TotalPrelevements(const std::vector<LigneOperation>& lignes);
// The amount as the direct debits' grid and print show it: between parentheses for a rejected advance.
QString MontantAffiche(const LigneOperation& l);

// `genre` 0 the direct debits ("Prélèvements :"), 2 the refunds ("Remboursements de prélèvements :").
std::unique_ptr<report::Report> CreerEtatOperations(const TEntetePage& entete, const FicheDebiteur& debiteur,
                                                    const QString& patronyme, int genre,
                                                    const std::vector<LigneOperation>& lignes);

}  // namespace qor::ledrin::direct_debits::debtors
