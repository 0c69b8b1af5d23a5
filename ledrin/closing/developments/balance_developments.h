// The developments of account balances: the open operations that make up the balance of each account
// to justify (authorisation "ZJUST", then "SJUST" accounts whose reference account is not ZJUST), each
// with the exercise it comes from, saved per account against a snapshot of what the dialog read, and
// the statement printed from a chosen first page number, its printed flag set only when printing
// completed and the development still agrees with its account.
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

// One line of a balance development in memory. `Numero` -1: no operation number (stored null).
// `Etat`: 0 new, 1 deleted, 2 modified, 3 unchanged.
struct TOperationDev {
    std::int64_t LigneDeveloppementId = -1;
    int AnneeExercice = 0;
    QString Libelle;
    Currency Debit, Credit;
    int Numero = -1;
    std::uint8_t Etat = 0;
};

enum class OngletDev { Saisie, Document };

// A row of the developments list.
struct CompteDev {
    std::int64_t compteId = 0;
    QString numero, libelle;
    Currency debit, credit;        // the account's ledger sums
    Currency devDebit, devCredit;  // its development's lines
    bool developpe = false;        // a DEVELOPPEMENTS row exists
    int lignes = 0;
    bool edite = false;
    QString autorisation;  // "ZJUST" or "SJUST"
    QString etat;          // "Oui" or empty: still to develop (entry tab), printed (document tab)
    Currency SoldeDebiteur() const { return handover::CalculerSolde(0, debit, credit); }
    Currency SoldeCrediteur() const { return handover::CalculerSolde(1, debit, credit); }
    bool Concorde() const { return devDebit - devCredit == debit - credit; }
};

// A line of the printed statement (an empty development gives one line without values).
struct LigneEditionDev {
    std::int64_t compteId = 0;
    QString numero, libelle;
    Currency debitCompte, creditCompte;
    bool aLigne = false;
    int annee = 0;
    QString operation;
    Currency debit, credit;
    int numeroOperation = -1;
    QString reprise;  // the account taking the balance over (previous exercise's base only)
};

struct OptionsEtatDev {
    QDate date;                  // "Au "
    int premierePage = 0;        // 0: no page number
    bool reprise = false;        // the previous exercise's base: "(Repris sur l'exercice suivant au compte ...)"
    bool note = false;           // the note on fully executed operations
    bool signature = true;       // "L'Agent comptable," and the name
    QString agentComptable;
    bool nonRecupere = false;    // "(non récupéré dans l'exercice en cours)" under the title
};

struct ResultatDev {
    bool enregistre = false;
    int message = 0;  // 240 saved by another user since the read, 510 the lines do not make the balance
    QString texte;
};

// The line dialog's checks in their order: 492 (year not of 4 characters), 493 (no year, or after the
// current exercise), 494 (no text), 890 (both amounts nil); 0 when the line is sound.
int ControlerLigneDev(const QString& exercice, const QString& detail, Currency debit, Currency credit,
                      int anneeExercice);
// 510 when the lines not deleted do not net the account's balance exactly, else 0.
int ControlerSoldeDev(const std::vector<TOperationDev>& lignes, Currency debitCompte, Currency creditCompte);

// The statement: one group per account on its own pages, its heading again on each of them, the
// balance line ("SOLDE DEBITEUR", "SOLDE CREDITEUR", "SOLDE NUL"), the lines, and page numbers that
// run through the whole print from `premierePage` (none for 0).
std::unique_ptr<report::Report> CreerEtatDevSolde(const std::vector<LigneEditionDev>& lignes,
                                                  const OptionsEtatDev& options, const TEntetePage& entete);

class TdmEtatDevSoldeCompte : public handover::TdmPassationMod {
  public:
    // `origine`: 1 the other documents, 0 the handover.
    TdmEtatDevSoldeCompte(TdmMain& dm, const SessionContext& contexte, int origine = 1);

    std::int64_t CompteCourant = 0;
    int PremierePage = 0;
    int Origine = 1;

    // The list of a tab, after the development check has run in its own short transaction (it marks
    // every disagreeing development to print again). The document tab lists the agreeing developments
    // only, and an SJUST one only when it does not net to zero.
    std::vector<CompteDev> SelectionnerComptes(OngletDev onglet);
    // The lines of CompteCourant, by id, every one unchanged: also the snapshot the save compares.
    // `verrouiller`: a locking read (inside a write's transaction).
    std::vector<TOperationDev> ChargerOperations(bool verrouiller = false);
    // Writes the lines of CompteCourant in one transaction: the account locked, its development read
    // again and compared with `lues` (what the dialog loaded; another user's save since refuses with
    // 240), the balance read again (510 when the lines do not make it), the printed flag back to 'N'.
    // Deleting every line removes the development; a nil balance saved without lines gets an empty
    // one. Only a committed save moves the lines' ids and states: on refusal or failure they stay.
    ResultatDev EnregistrerOperations(std::vector<TOperationDev>& lignes, const std::vector<TOperationDev>& lues);
    bool ExisteLignes(std::int64_t compteId);
    bool AucunDeveloppement();
    // The number of the account taking the balance over next exercise: the reference-plan account the
    // reference account's COMPTE_EX_ANT designates; without one, empty when `siRenumerote`, else the
    // account's own number.
    QString CompteReprise(std::int64_t compteId, bool siRenumerote);
    QDate DateEtat(int origine);
    // The statement's lines: CompteCourant alone (`seul`) or every account of the document tab.
    std::vector<LigneEditionDev> SelectionnerEdition(bool seul);
    // Prints through `apercu` (message 509 and nothing printed when no line is left). Once printing
    // completed, the printed flag is set in one transaction, for each development that still agrees
    // with its account (read again under lock): one changed meanwhile stays 'N'.
    int Editer(bool seul, const TEntetePage& entete, const ledger::TApercu& apercu, bool* imprime = nullptr);

  private:
    std::vector<CompteDev> lireComptes(OngletDev onglet, std::int64_t seulCompte = 0);
};

}  // namespace qor::ledrin::developments
