// The statement of development and agreement of the balance of the deposit accounts: the postal
// account of the agency ('C', accounts of function "DEPCC") or the Treasury deposit account of the
// establishment ('T', "DEPTR"). From the debit balance of the books it adds and subtracts the
// operations booked by the holder only (chapter II: EA receipts added, DD expenses subtracted) and by
// the accountant only (chapter III: ED receipts subtracted, DA expenses added) down to the net amount
// the holder shows. Operations stay from one statement to the next until deleted; nothing is flagged.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QDate>
#include <QString>

#include "framework/report_heading.h"
#include "ledrin/closing/handover/handover_base.h"
#include "ledrin/ledger/general_journal.h"

namespace qor::report {
class Report;
}

namespace qor::ledrin::developments {

class TdmDevCCPetTresor : public handover::TdmPassationMod {
  public:
    // One operation in memory (distinct from a balance development's line). `TypeOperation`: "EA",
    // "DD", "ED" or "DA"; `Etat` 0 new, 1 deleted, 2 modified, 3 unchanged.
    struct TOperationDev {
        std::int64_t DeveloppementCcpTresorId = -1;
        QString Nature;
        Currency Montant;
        QDate DateOperation;
        QString TypeOperation;
        std::uint8_t Etat = 0;
    };

    // The account the statement is about and its holder.
    struct CompteTenu {
        QString numero, libelle;  // the DEPCC or DEPTR reference account (the first by number)
        std::int64_t compteDepotId = 0;
        QString rib, bic, iban, libelleTeneur;  // Treasury: the establishment's deposit account
        QString ribCcp, libelleCcp;             // postal: the agency's postal account
    };

    struct Resultat {
        bool enregistre = false;
        int message = 0;  // 240: saved by another user since the read
        QString texte;
    };

    // `genre`: 'C' postal, 'T' Treasury.
    TdmDevCCPetTresor(TdmMain& dm, const SessionContext& contexte, QChar genre);

    QChar Genre() const { return genre_; }
    // The balances of the function's accounts: totals, net (credit minus debit) and whether some
    // account has a debit balance; returns minus the sum of the debit balances.
    Currency CalculerSoldes();
    Currency TotalDebit() const { return debit_; }
    Currency TotalCredit() const { return credit_; }
    Currency Net() const { return credit_ - debit_; }
    bool PasDebiteur() const { return !unDebiteur_; }
    // The sum of the debit balances, shown as "Solde".
    Currency SoldeDebiteurs() const { return soldeDebiteurs_; }

    // Whether the agency has a postal account (the postal statement needs one: message 502).
    bool AgenceACCP();
    CompteTenu SelectionnerCompte();
    // Postal: the agency's operations; Treasury: those of the establishment's deposit account. By
    // type then id, every one unchanged.
    std::vector<TOperationDev> ChargerOperations(bool verrouiller = false);
    // In one transaction, the agency locked: the operations read again against `lues` (240 when
    // another user saved since), then written by state. On refusal or failure the list is kept.
    Resultat EnregistrerOperations(std::vector<TOperationDev>& lignes, const std::vector<TOperationDev>& lues);
    // Prints the statement through `apercu` (its chapters show only their empty type groups when no
    // account has a debit balance).
    void Editer(const TEntetePage& entete, const ledger::TApercu& apercu, bool* imprime = nullptr);

  private:
    QChar genre_;
    Currency debit_, credit_, soldeDebiteurs_;
    bool unDebiteur_ = false;
    std::int64_t compteDepot();
};

// The operation dialog's checks in their order: 469 (no nature), 161 (amount not strictly
// positive), 470 (current exercise's base: a date outside the exercise year), 471 (previous
// exercise's base: a date outside the following year); 0 when sound.
int ControlerOperationCCP(const QString& nature, Currency montant, const QDate& date, const SessionContext& contexte);
// The statement's final net amount: the debit balance, plus EA and DA, minus DD and ED (deleted
// operations aside).
Currency MontantNetCCP(Currency soldeDebiteur, const std::vector<TdmDevCCPetTresor::TOperationDev>& operations);

struct OptionsEtatCCP {
    QChar genre = QLatin1Char('C');
    QString numeroCompte, holder1, holder2;  // "C.C.P. n° ..." / "Compte de dépôts de fonds", RIB, holder
    QString comptable, ville, academie;
    QDate date;
    Currency debit, credit, soldeDebiteur;
};

// The statement: the first block and chapter II, then chapter III and the end on a new page; a type
// group starts on the next page when fewer than 25.4 mm are left.
std::unique_ptr<report::Report> CreerEtatDevCCPetTresor(const std::vector<TdmDevCCPetTresor::TOperationDev>& operations,
                                                        const OptionsEtatCCP& options, const TEntetePage& entete);

}  // namespace qor::ledrin::developments
