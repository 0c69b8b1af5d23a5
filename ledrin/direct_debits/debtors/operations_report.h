#pragma once
// The statements of one debtor's operations, as the debtor form's dialogs show and print them: his
// direct debits of the year (a rejected advance shown between parentheses and left out of the total;
// a rejected adjustment counted), his refunds, the receipt lines the runs and the settlements of
// advances posted for him and his receivables collected by direct debit; and the history of the
// operations of several debtors, each with its recapitulation. Every amount is summed exactly before
// the print, so that a preview and a print show the same totals.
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

// A receipt line posted for the debtor: "2AJ" on an adjustment run's receipt, "1PO" on a run's
// "pour ordre" receipt, "3SA" on a settlement of advances' one (dated when it was entered).
struct LigneEncaissementDebiteur {
    QDate echeance;
    QString type, numero, numCreance, reference, compte;
    Currency montant;
};
// A receivable of the debtor's pupils collected by direct debit.
struct LigneCreanceDebiteur {
    QString compte, numCreance, reference;
    Currency montant, realise;
    Currency Reste() const { return montant - realise; }
};

// Ordered by date, type, reference.
std::vector<LigneEncaissementDebiteur> LireEncaissements(TdmMain& dm, std::int64_t debiteurId);
// Dated on or after the debtor's start of direct debits; only those still to collect unless `toutes`.
// Ordered by account, pupil number, receivable number.
std::vector<LigneCreanceDebiteur> LireCreances(TdmMain& dm, std::int64_t debiteurId, const QString& etablissement,
                                               bool toutes);
// "Pour Ordre" for "1PO" and "3SA", "Ajustement" for "2AJ".
QString LibelleTypeEncaissement(const QString& type, bool historique);
Currency TotalEncaissements(const std::vector<LigneEncaissementDebiteur>& lignes);
Currency TotalRestes(const std::vector<LigneCreanceDebiteur>& lignes);

// The receipts' statement ("Encaissements issus de prélèvements :"), a receipt's type and number
// printed once for its consecutive lines.
std::unique_ptr<report::Report> CreerEtatEncaissements(const TEntetePage& entete, const FicheDebiteur& debiteur,
                                                       const QString& patronyme,
                                                       const std::vector<LigneEncaissementDebiteur>& lignes);
// The receivables' statement ("Créances soumises à prélèvement", with "OK pour prélèvement :").
std::unique_ptr<report::Report> CreerEtatCreances(const TEntetePage& entete, const FicheDebiteur& debiteur,
                                                  const QString& patronyme, const std::vector<LigneCreanceDebiteur>& lignes);

// One debtor's part of the operations history.
struct HistoriqueDebiteur {
    FicheDebiteur debiteur;
    QString patronyme;
    std::vector<LigneOperation> prelevements, remboursements;
    std::vector<LigneEncaissementDebiteur> encaissements;
    std::vector<LigneCreanceDebiteur> creances;
    bool AOperations() const {
        return !prelevements.empty() || !remboursements.empty() || !encaissements.empty() || !creances.empty();
    }
    // The recapitulation: advances brought forward + direct debits - receipts - refunds, then that
    // minus what remains to collect of the receivables.
    Currency Solde() const;
    Currency SoldeFinal() const;
};
// The debtors of `ids` (in that order) that have operations, with their lines (direct debits and
// refunds of `exercice`, every receivable).
std::vector<HistoriqueDebiteur> LireHistoriques(TdmMain& dm, const std::vector<std::int64_t>& ids, int exercice);
// "DEBITEURS : HISTORIQUES DES OPERATIONS": per debtor its four sections and its recapitulation.
std::unique_ptr<report::Report> CreerHistoriqueOperations(const TEntetePage& entete,
                                                          const std::vector<HistoriqueDebiteur>& historiques);

// `genre` 0 the direct debits ("Prélèvements :"), 2 the refunds ("Remboursements de prélèvements :").
std::unique_ptr<report::Report> CreerEtatOperations(const TEntetePage& entete, const FicheDebiteur& debiteur,
                                                    const QString& patronyme, int genre,
                                                    const std::vector<LigneOperation>& lignes);

}  // namespace qor::ledrin::direct_debits::debtors
