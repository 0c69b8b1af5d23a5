#pragma once
// The draft of an account's next card ("brouillard de fiche de compte"): every line of the account
// not yet on a card, seen from the account (with its counterpart), between the totals carried over
// from the account's last card and the new balance, with the running balances on every row. Read
// only; the rows of all the account's entries come from one statement, whatever their number.
#include <QChar>
#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::budget_exchange {

// An account of the combo.
struct Tcompte {
    std::int64_t id = 0;
    QString numero, libelle;
    QString Texte() const { return numero + QLatin1Char(' ') + libelle; }
};

// One row of the table: the carry-over (reference "REPORT", no state), an entry's row, or the new
// balance (reference "SOLDE").
struct TLigneBrouillard {
    QDate date;
    QString ecriture, ligne, reference, contrepartie;
    Currency debit, credit, soldeD, soldeC;
    QString etat;  // "Journal général", "Validée", "Brouillard"; empty for the carry-over and balance
};

class TdmVisuBrouillard {
  public:
    TdmVisuBrouillard(TdmMain& dm, const SessionContext& ctx);

    // The accounts of the establishment with lines of those values on no card, by number.
    std::vector<Tcompte> ChargerComptes(QChar valeurs);
    // The whole table for the account: carry-over, entries' rows in entry order, new balance.
    std::vector<TLigneBrouillard> RemplirBrouillard(std::int64_t compteId);
    // The carry-over row: the totals of the account's last card (zero without card).
    TLigneBrouillard ChargerReport(std::int64_t compteId);
    // side "D": max(debit − credit, 0); "C": max(credit − debit, 0); else 0.
    static Currency Solde(QChar cote, Currency totalCredit, Currency totalDebit);
    // The running balances of the rows after the carry-over, and the balance row appended.
    static void CalculerSoldes(std::vector<TLigneBrouillard>& lignes);

    // One line of an entry, as the table reads it.
    struct LigneEcriture {
        std::int64_t compteId = 0;
        QString compte;
        int numeroLigne = 0;
        QString reference;
        bool estDebit = false;
        Currency debit, credit;
    };
    struct Ecriture {
        QDate date;
        QString numero, etat;
        std::vector<LigneEcriture> lignes;
    };
    // The rows an entry gives seen from the account (none for an entry of a single line).
    static void AjouterEcriture(const Ecriture& e, std::int64_t compteId, std::vector<TLigneBrouillard>& lignes);

  private:
    TdmMain& dm_;
    SessionContext ctx_;
};

}  // namespace qor::ledrin::budget_exchange
