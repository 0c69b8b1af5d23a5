#pragma once
// The definitive revenue entry realising a reversal revenue order (origin "X" in RECETTES_SAISIES):
// the debtors and orders still to realise, the entry with its lines, and its writes inside the
// caller's transaction and retry loop. The main line (DEPASSEMENT "N") never exceeds what remains of
// the order, so its realised amount never exceeds its amount, whatever the decimals of the remainder;
// what the entry holds beyond goes on the overrun line (DEPASSEMENT "O") of (service, "OP-N-1",
// "0PEXP", account). An order is held by at most one entry not yet on a revenue order, and by no
// pending external invoice: a second entry, in creation as in modification, meets the conflict and
// the save is attempted again. Every write that does not happen fails the whole save. The budget
// counters are kept by the base's triggers on the lines.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/session_context.h"
#include "pilvo/shell/restrictions.h"
#include "pilvo/transfers/reversals/reversal_liquidation.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor::report {
class Report;
}
namespace qor::pilvo {
class TRecetteSaisie;
}

namespace qor::pilvo::reversals {

// One reversal revenue order the combo offers.
struct TComboExtourne {
    std::int64_t id = 0;
    int numero = 0;
    Currency montant, montantRealise;
    QString reference;
    int imputationId = 0, noOrdre = 0, noBordereau = 0;
    int serviceId = 0, domaineId = 0, activiteId = 0, compteId = 0;
    QString serviceCode, domaineCode, activiteCode, compteNumero;
    // "3 : A1 - 70947"
    QString Texte() const;
};

struct TControleMontantRecette {
    bool nonPositif = false;           // message 212
    bool depassement = false;          // part of the amount goes to the current budget ("OP-N-1"/"0PEXP")
    bool previsionsDepassees = false;  // message 172: the current budget line's forecast is passed
};

const QString& TexteMontantRecetteNonPositif();
const QString& TexteDepassementRecette();
const QString& TextePrevisionsDepassees();

class TdmDetailRecExtourne {
  public:
    TdmDetailRecExtourne(TdmMain& dm, const SessionContext& contexte, TRestrictions restrictions);

    // The debtors of the orders still to realise and held by nothing pending, with those of the
    // entry's own orders, by name. A failure is logged and raised.
    std::vector<QString> RemplirDebiteurs(std::int64_t recetteId);
    // The debtor's orders still to realise and held by nothing pending, with the entry's own, by
    // number. A failure is logged; what was read stays.
    std::vector<TComboExtourne> RemplitComboExtourne(std::int64_t recetteId, const QString& debiteur);
    // The entry, the input of TRecetteSaisie::Charger; no row when it no longer exists.
    std::unique_ptr<db::Query> GetARecette(std::int64_t recetteId);
    // The entry's lines with their orders, the input of ChargerRecettes.
    std::unique_ptr<db::Query> GetRELiquide(std::int64_t recetteId);
    // The domain "OP-N-1" and activity "0PEXP" of the establishment.
    TDomActDepassement GetDomAct();
    Currency GetDisponibleBudget(int serviceId, int domaineId, int compteId, int activiteId);
    Currency GetDisponibleExtourne(int serviceId, int domaineId, int compteId, int activiteId);

    // The lines of an entry of `total` on `ordre`: the main line up to what remains of the order
    // (the entry's own stored main line given back), never beyond it; the rest on the overrun line.
    // Returns whether the user is to be told of an overrun: `total` above the remainder rounded to
    // `decimales` (a remainder with more decimals than the exercise's is realised whole, its few
    // ten-thousandths beyond carried silently on the overrun line).
    static bool Repartir(TRecetteSaisie& recette, const TComboExtourne& ordre, Currency total,
                         const TDomActDepassement& depassement, int decimales);
    // The checks of OK on the lines Repartir built (`avertir` its result).
    TControleMontantRecette ControlerMontant(const TRecetteSaisie& recette, Currency total, bool avertir);

    // The writes, inside the caller's transaction. EDBMAJDeadLock asks for another attempt;
    // EDBMAJImpossible stops the save. The entry takes its id and number on creation.
    void InsererRecette(TRecetteSaisie& recette);
    void ModifierRecette(TRecetteSaisie& recette);
    void SupprimerRecette(TRecetteSaisie& recette);

  private:
    TdmMain& dm_;
    SessionContext contexte_;
    TRestrictions restrictions_;

    // The lines on reversal revenue orders, written by the rules every definitive document on
    // reversal items shares.
    TLignesSurExtourne lignes();
    std::int64_t executer(const QString& sql, const db::NamedValues& valeurs, const QString& doublon);
    void verifierOrdre(std::int64_t recetteId, std::int64_t ordreId);
};

// The definitive revenue entries not yet on a revenue order, one row per entry (its line on the
// reversal order): RECETTE_SAISIE_ID, NUMERO, IMPUTATION ("service - account" of the order's budget
// line), MONTANT, DEBITEUR, REFERENCE, NB_PIECES, NUM_ORDRE, CODE_SERVICE, CODE_COMPTE,
// BORDEREAU_ORDRE, RESTE_EXT; within the user's restrictions on the order's budget line.
enum TSelectionRecExtourne { srTout = 0, srImputation = 1, srDebiteur = 2 };
enum TTriRecExtourne { trRecNumero = 0, trRecImputation = 1, trRecDebiteur = 2 };

class TdmRecExtourne {
  public:
    TdmRecExtourne(TdmMain& dm, const SessionContext& contexte, TRestrictions restrictions);
    ~TdmRecExtourne();

    // Opens the list; "-1" filters nothing; the debtor is matched as typed. An error is logged and
    // raised.
    db::Query& ExecReqGrilleVisu(TSelectionRecExtourne selection, const QString& valeur, TTriRecExtourne tri);
    db::Query* Liste() const { return liste_.get(); }
    // (id, text) of the budget lines, or (name, name) of the debtors, of the listed entries; empty
    // (logged) on failure.
    std::vector<std::pair<QString, QString>> RemplirValeursSelection(TSelectionRecExtourne selection);
    // "LISTE DES RECETTES DEFINITIVES SUR ORDRE DE RECETTES D'EXTOURNE" of the list as last opened;
    // null when the list is not open.
    std::unique_ptr<report::Report> ImprimerListe();

  private:
    TdmMain& dm_;
    SessionContext contexte_;
    TRestrictions restrictions_;
    std::unique_ptr<db::Query> liste_;

    QString restrictions() const;
    void lier(db::Query& q) const;
};

}  // namespace qor::pilvo::reversals
