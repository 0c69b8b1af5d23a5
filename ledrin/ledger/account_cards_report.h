#pragma once
// The printed account cards: one group per card (a new page, page numbers from 1), its heading, the
// carry-forward row, the movements with their running balances, and the closing "Nouveau solde".
// The same definition prints one card or every card of a batch.
#include <QChar>
#include <QDate>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "ledrin/ledger/general_journal_report.h"
#include "platform/report/report.h"

namespace qor::ledrin::ledger {

// One row of a card: the carry-forward row (reference "REPORT") or a movement. Amounts are numbers;
// an empty cell is nullopt.
struct TLigneFiche {
    QDate date;
    QString numero, reference, contrepartie;
    std::optional<Currency> debit, credit;
    Currency soldeD, soldeC;  // balances after the row
    Currency cumulD, cumulC;  // cumulative totals after the row
};

// One card to print: its account, its number and its rows (carry-forward first).
struct TFicheImprimee {
    std::int64_t compteId = -1;
    QString compte, libelle;
    int numero = 0;
    std::vector<TLigneFiche> lignes;
    Currency totalDebit() const { return lignes.empty() ? Currency() : lignes.back().cumulD; }
    Currency totalCredit() const { return lignes.empty() ? Currency() : lignes.back().cumulC; }
};

// `parDate`: the batch of the presentation by date (its own document name).
std::unique_ptr<report::Report> CreerEtatFiches(const std::vector<TFicheImprimee>& fiches, QChar valeurs,
                                                bool parDate, const TEntetePage& entete);

}  // namespace qor::ledrin::ledger
