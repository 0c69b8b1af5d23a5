#pragma once
// The base of every cash-office screen's data module: each receipt, expense or other movement is
// first an OPERATIONS_REGIES row with its TYPE_OP_REG row; its amounts are posted to the cash
// office's accounts (REGIES_COMPTES) under the cumulative rule of their kind and the management
// sense of the cash-office nomenclature, each posting recorded against its operation
// (ECRITURES_COMPTES_REGIES) so that an account's cumulatives are always the sum of its postings.
// Every posting runs inside the caller's transaction; a refusal (ECompteVavuv) leaves the account as
// it was and the caller rolls the whole document back.
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "framework/exceptions.h"
#include "framework/session_context.h"
#include "platform/db/db_error.h"
#include "platform/text/currency.h"
#include "vavuv/shell/cash_offices.h"

namespace qor {
class TdmMain;
}
namespace qor::report {
class Report;
class RenderContext;
class Band;
}  // namespace qor::report

namespace qor::vavuv::posting {

// A refused posting: the catalogue number of its message (the sense table's, 582 for an account
// outside it), 0 for a refused cumulative or a missing account (the text says which).
class ECompteVavuv : public EQorError {
  public:
    ECompteVavuv(const QString& text, int numero) : EQorError(text), numero_(numero) {}
    int Numero() const { return numero_; }

  private:
    int numero_;
};

// A save refused because its side's period is exceeded: the end of period must be made first.
class EPeriodeDepassee : public EQorError {
  public:
    using EQorError::EQorError;
};

// A save that met another workstation's hold on the cash office: a lock held past the wait (a
// closing, a day's validation, the general journal under way there) or a deadlock. Told in the
// program's words, the server's text kept in the log; nothing of the save was written.
class ERegieOccupee : public EQorError {
  public:
    using EQorError::EQorError;
};

// The side of a document: its period and its habilitation row.
enum class CoteSaisie { Recettes, Avances };

// The main window's check before the side's entry list opens (the current cash office, the committed
// state): false, the information box "Vous devez effectuer la fin de période de recettes." (or
// "... d'avances.") shown, when the day's validation found the side's period exceeded.
bool PeriodeOuverte(CoteSaisie cote);

// A side's period as the cash office stands: its last closing (the highest DATE_PERIODE of the
// side's periods, else the reception of the side's habilitation) and its periodicity in days.
// `existe` is false when the cash office has no row for that side.
struct TPeriodeCote {
    bool existe = false;
    QDate derniere;
    int periodicite = 0;
    // The next regularisation: the last one plus the periodicity; null without a last one.
    QDate Prochaine() const { return derniere.isValid() ? derniere.addDays(periodicite) : QDate(); }
};

// The kinds of posting: the cumulative column each moves.
enum TypeMouvement : int {
    kMoyenRecette = 0,       // DEBIT of a means-of-payment account (receipts)
    kMoyenDepense = 1,       // CREDIT of a means-of-payment account (expenses)
    kNatureRecette = 2,      // CREDIT of a receipt-nature account
    kNatureDepense = 3,      // DEBIT of an expense-nature account
    kMoyenDebit = 4,         // other operations
    kMoyenCredit = 5,
    kCompteDebit = 6,
    kCompteCredit = 7,
};

// One posting: `montant` (signed) under `type` to the cash office's account `compte` for `operation`.
struct TMouvementCompte {
    std::int64_t compte = 0;
    int type = 0;
    Currency montant;
    std::int64_t operation = 0;
};

// True for the kinds that move DEBIT.
bool MouvementDebit(int type);
// The catalogue message of the sense table for an account number; 582 outside it.
int MessageSens(int numeroCompte);

class TdmRegiesMod {
  public:
    TdmRegiesMod(TdmMain& dm, const SessionContext& ctx, const TVavuv& regie);
    virtual ~TdmRegiesMod();
    TdmRegiesMod(const TdmRegiesMod&) = delete;
    TdmRegiesMod& operator=(const TdmRegiesMod&) = delete;

    // Inside the caller's transaction: a new operation of the cash office with its reference and group;
    // returns its id. The failure passes on.
    std::int64_t CreerOperation(int groupe, int reference, std::int64_t moyen);
    void SupprimerOperation(std::int64_t operation);

    // Inside the caller's transaction: posts `montant` (signed) under `type` to the cash office's
    // account `compte` for `operation`. The account's row is read with a lock, so that two cashiers
    // posting to it at once are served one after the other, each on what the other committed; the
    // column moves relatively. ECompteVavuv when the account is not the cash office's (or 0), when the
    // cumulative would become negative, or when the management sense would not hold. Two round trips:
    // the locking read, then the move and its record in one call (regie_mouvementer). One only for an
    // account this module remembers (its row as last read here under lock and as its own moves left
    // it): the rules are checked on the remembered amounts and the call moves the row only if it still
    // holds them, under the row's lock. When it no longer does, or when a rule fails on them, the
    // account is forgotten and the posting goes the two-trip way: a refusal or an acceptance always
    // rests on the row as it stands, locked.
    void MouvementerCompte(std::int64_t compte, int type, Currency montant, std::int64_t operation);
    // The same for several postings at once, in their order: each is checked on the account as the
    // earlier ones of the list left it, as if posted one after the other. The accounts are locked in
    // one read, moved in one relative update and recorded in one insert, their records' ids drawn in
    // one block. A refusal throws before anything of the list is written. The accounts read are
    // remembered as the read found them, then as the list left them once written.
    void MouvementerComptes(const std::vector<TMouvementCompte>& mouvements);
    // The two rules on the row as this transaction sees it; a missing row passes both.
    bool ControlerCumul(std::int64_t compte, int type, Currency montant);
    bool ControlerSens(std::int64_t compte, int type, Currency montant);

    // Inside the save's transaction, before anything is written: the side's PERIODE_DEPASSEE read
    // with a locking read (a closing of that side under way on another workstation holds its row:
    // waited for a few seconds, then ERegieOccupee naming it). EPeriodeDepassee with the main
    // window's words ("Vous devez effectuer la fin de période de recettes." / "... d'avances.")
    // when the day's validation found the period exceeded.
    void ControlerPeriodeOuverte(CoteSaisie cote);
    // Inside the save's transaction: no day of the cash office validated after the working date
    // (a locking read), else EQorError with message 608's text and the last validated day's date.
    // The entry windows also call it before a receipt or an expense is typed, for the user's comfort.
    void ControlerDateTravail();
    // The side's last period and periodicity, as the committed rows (or this transaction) show them:
    // the one rule the day's validation and the general table count the period's end by.
    TPeriodeCote LirePeriode(CoteSaisie cote);
    // The main window's refusal of the side's entry list.
    static QString TextePeriodeDepassee(CoteSaisie cote);
    // Runs a save (`ecrire`, which opens and ends its own transaction): a lock wait past its time or
    // a deadlock becomes ERegieOccupee, logged with `tag`; every other error passes unchanged.
    template <class F>
    auto Ecrire(const QString& tag, F&& ecrire) -> decltype(ecrire()) {
        try {
            return ecrire();
        } catch (const db::DbConflict& e) {
            throw regieOccupee(e, tag);
        }
    }

    int GetNumeroCompte(std::int64_t compte);
    // The cash office's account of that number; 0 when it has none.
    std::int64_t CompteDeNumero(int numero);
    Currency GetSoldeCaisse();
    // 0: the debit balance (0 when credit), 1: the credit balance, 2: signed DEBIT - CREDIT, else 0.
    Currency GetSoldeCompte(int numero, int mode);
    static Currency CalculerSolde(int mode, Currency credit, Currency debit);

    // The cash-office account the report headers show: by type, the receipts account, the advances
    // account, both joined by " - ", nothing for type 3.
    static QString CompteEntete(const TVavuv& regie);
    // Adds the cash-office header of the portrait and landscape documents to `r`: the académie line,
    // "EXERCICE" and the year, the establishment, "VAVUV          :" with the cash-office account,
    // "REGISSEUR : ", "PAGE : " and the centred title; the page-filling footer; and the printed flag,
    // cleared now and set when `r` completes.
    void PreparerDocument(report::Report& r, const QString& titre);
    // The same header laid in `entete` (a section's header band, printed on each of its pages), the
    // account after "VAVUV          :" given by `compte` from the row printed (a report whose
    // sections belong to either side of the cash office).
    void PreparerDocument(report::Report& r, const QString& titre, report::Band& entete,
                          std::function<QString(const report::RenderContext&)> compte);
    // The height the header takes at the top of its band.
    static constexpr double kHauteurEntete = 34;
    bool Imprime() const { return *imprime_; }

    // The working date changed for the rest of the run (the application's parameters) while this
    // module's window stayed open: the next document takes the new one.
    void SetDateTravail(const QDate& date) { ctx_.dateTravail = date; }
    TdmMain& Main() const { return dm_; }
    const SessionContext& Contexte() const { return ctx_; }
    const TVavuv& Regie() const { return regie_; }

  protected:
    TdmMain& dm_;
    SessionContext ctx_;
    TVavuv regie_;

  private:
    ERegieOccupee regieOccupee(const db::DbConflict& e, const QString& tag);
    std::shared_ptr<bool> imprime_ = std::make_shared<bool>(false);
    struct Ligne {
        bool existe = false;
        int numero = 0;
        Currency debit, credit;
        QString sens;
    };
    Ligne lire(std::int64_t compte, bool verrou);
    // Why a posting would be refused on the row l: the catalogue message and the number the
    // refusal bears; none when both rules hold.
    struct RefusLigne {
        int message = 0;
        int numero = 0;
    };
    static std::optional<RefusLigne> refusSurLigne(const Ligne& l, int type, Currency montant);
    ECompteVavuv exceptionRefus(const RefusLigne& r);
    // A single posting on the remembered row, in one call; false (the account forgotten, nothing
    // written) when the account is not remembered, when a rule fails on the remembered amounts or
    // when the row no longer holds them.
    bool posterSurMemoire(const TMouvementCompte& m);
    // The move of one account by (debit, credit) and its record, in one server call; with `lue`, only
    // if the row still holds its amounts. True when it was written.
    bool appelerMouvementer(const TMouvementCompte& m, Currency debit, Currency credit, const Ligne* lue);
    // The writes of a checked list: one call for a single posting, else one relative update and one
    // insert; `nets` is each account's net move of (DEBIT, CREDIT).
    void ecrireMouvements(const std::vector<TMouvementCompte>& mouvements,
                          const std::map<std::int64_t, std::pair<Currency, Currency>>& nets);
    // Per account, its row as this module last read it under lock and as its own moves left it since
    // (in this transaction or an earlier one, committed or not: the conditional write finds out).
    std::map<std::int64_t, Ligne> memoire_;
    // The sense of these account numbers into sens_, those not known yet read in one statement.
    void lireSens(const std::vector<int>& numeros);
    // The nomenclature's sense by account number, read once per module (reference rows of the year).
    std::map<int, QString> sens_;
};

}  // namespace qor::vavuv::posting
