#pragma once
// The budget program's own services of its main data module, the ones its windows and data modules
// call for what is not theirs: the display texts of the fields several lists show (use of a service
// or an account, kind of service, financial report of an activity, rejected mark), the budget state
// of the current establishment (initial budget, budget lines, decisions of the authorising officer
// still being entered), the establishment's accounts opened from the reference chart, the clean-up
// of unused revenue budget lines, the balance of the catering follow-up, and the identifiers of
// activity "0CINT" and account "7588" the program keeps for the current establishment.
//
// Every value reaches the server as a bound parameter; the one write of several statements runs in
// a transaction of the main data module, committed or rolled back on every path.
#include <QString>
#include <cstdint>
#include <vector>

#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}
namespace qor::db {
class Field;
}

namespace qor::pilvo {

// The program's identifiers of the current establishment's activity "0CINT" and of its account of
// reference "7588", -1 when it has none; read again after each choice of establishment.
extern int IdActivite0CINT;
extern int IdCompte7588;

// One re-imputation a validation run numbered: the document it re-imputes, as the user knows it
// ("mandat n° 12 du bordereau n° 3"), and the amount its receiving lines took.
struct ReimputationValidee {
    std::int64_t id = 0;
    QString piece;
    Currency montant;
};
// What a validation run did: the number it gave and the re-imputations it numbered, in their order.
struct ValidationReimputations {
    int numero = 0;
    std::vector<ReimputationValidee> validees;
};

class MainServices {
  public:
    MainServices(TdmMain& dm, const SessionContext& session);

    // ---- display texts of fields ----
    // "D" "Dépenses", "R" "Recettes", empty (or null) "Recettes et dépenses"; the value is compared
    // right-trimmed and case-blind, any other value shown as stored (right-trimmed).
    static QString UtilisationGetText(const db::Field& field);
    static QString UtilisationTexte(const QString& utilisation);
    // "G" "Général", "S" "Spécial", "Z" "Opérations en capital", any other value as stored.
    static QString TypeServiceGetText(const db::Field& field);
    static QString TypeServiceTexte(const QString& type);
    // The first character of an activity code: "0" "Etablissement", "1" "Etat", "2" "Collectivités
    // territoriales", anything else nothing.
    static QString CRFinancierGetText(const db::Field& field);
    static QString CRFinancierTexte(const QString& code);
    // "O" when the field is set, nothing when it is null.
    static QString RejetGetText(const db::Field& field);

    // ---- the budget state of the establishment ----
    // The establishment's initial-budget operation; -1 when it has none or when not connected.
    int GetOperationBudgetInitial();
    bool ExisteBudgetInitial() { return GetOperationBudgetInitial() != -1; }
    // A budget line of one of the establishment's services exists (with or without an account).
    bool ExisteImputations();
    // A decision of the authorising officer not yet attached to a budget modification.
    bool ExistDO();

    // ---- the establishment's accounts ----
    // Opens the establishment's account of that reference under a new identifier and returns it; -1
    // when the establishment has it already. A lock wait, a deadlock or a lost connection is raised
    // as it is (the caller's transaction decides); any other refusal of the base is logged and raised
    // as EDBMAJImpossible "Mise à jour de la BD impossible".
    int CreeCompte(int compteReferenceId);
    // The establishment's account of that reference; -1 when none. A database error is logged and
    // raised.
    int GetCompteID(int compteReferenceId);
    // The establishment's account of that reference, opened when it has none. Another user who
    // opened it since this transaction's snapshot is found by a locking read, never duplicated.
    int CompteEtablissement(int compteReferenceId);

    // ---- clean-up and checks ----
    // Deletes, in one transaction of its own, the establishment's revenue budget lines whose thirteen
    // counters are all zero; a line the base refuses to delete (a row still refers to it) is kept.
    void NettoyerImputationsRecettes();
    // True when the catering follow-up's working revenues equal its working charges' and other
    // expenses' imputations plus the food-credit charge; otherwise the user is told and false.
    bool ControleRecetteDepenseSRH();

    // ---- the budgetary re-imputations' validation ----
    // The highest number of the establishment's budgetary re-imputations, 0 when none.
    int GetMaxNumeroReimputation();
    // The establishment's budgetary re-imputations without number, by id.
    std::vector<std::int64_t> OuvrirReimputationsSansNumero();
    // Inside the caller's transaction: raises the source line's MONTANT_REIMPUTE by the receiving
    // lines' total (once: only while the re-imputation has no validation date), then numbers and dates
    // it. One already numbered is left as it is.
    void ValiderReimputation(std::int64_t reimputationId, int numero);
    // The run of the menu: under the establishment's lock, in one transaction, every budgetary
    // re-imputation without number gets the highest number + 1 and the working date; two runs at once
    // never share a number nor validate a row twice. Returns how many were validated; `detail`,
    // when given, receives the number and which re-imputations it took (read in the same transaction).
    int ValiderReimputations(ValidationReimputations* detail = nullptr);
    // The document a re-imputation re-imputes and the amount of its receiving lines.
    ReimputationValidee DecrireReimputation(std::int64_t reimputationId);

    // ---- identifiers kept by the program ----
    int GetCompte7588();
    int GetActivite0CINT();
    // Reads both into IdCompte7588 and IdActivite0CINT for the session's establishment.
    void LireIdentifiantsEtablissement();

  private:
    TdmMain& dm_;
    SessionContext session_;
    const QString& etab() const { return session_.etablissementId; }
};

}  // namespace qor::pilvo
