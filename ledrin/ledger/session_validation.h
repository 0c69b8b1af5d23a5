#pragma once
// The session validation: every draft of one establishment and kind of values receives the next entry
// numbers, in draft-number order, and the chosen validation date, in ONE transaction bracketed by the
// establishment's flag "E" (set and freed in transactions of their own, so that no entry generation
// and no other validation runs meanwhile). The same transaction records the expenses paid before
// authorisation found in the validated entries and, during a handover, marks its documents to be
// printed again. TdmAssistValidSession holds the wizard's queries and runs the validation (Executer).
#include <QChar>
#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "ledrin/ledger/ledger_errors.h"
#include "platform/db/query.h"

namespace qor::ledrin::ledger {

enum TBalancePassation { dpBalanceGenerale, dpBalanceInactive };

// The statements that validate the drafts, set-based, on the caller's connection and inside its
// transaction: the drafts of the establishment's values take the numbers after `base` in draft order
// and the date; with `avecDAO`, the expenses paid before authorisation among them are recorded (a
// petty or miscellaneous account -1: none). Returns the number of entries validated. The validation
// runs exactly these; the benchmark runs them bare as its anchor.
int ValiderBrouillardsEnBloc(db::Connection& connexion, const SessionContext& session, QChar valeurs,
                             const QDate& date, int base, std::int64_t menues, std::int64_t diverses,
                             bool avecDAO);

// The two statements of ValiderBrouillardsEnBloc. Their plans name their indexes: they run right after
// a bulk of new drafts, whatever the server's statistics know of them yet.
//   RequeteNumerotationBrouillards: DATE_VALIDATION, ETABLISSEMENT_ID, VALEURS (numbers from @qor_numero).
//   RequeteEcrituresDAO: MENUES, DIVERSES, ETABLISSEMENT_ID, VALEURS, and the entry numbers (BASE, FIN].
QString RequeteNumerotationBrouillards();
QString RequeteEcrituresDAO(bool sacd);

// What the wizard's first page offers.
struct TChoixValeurs {
    bool generales = false;  // general-values drafts exist
    bool inactives = false;
};

// The dates the validation may take: from the last validation (1 January of the year when there is
// none) up to the working date; none when the working date comes first.
struct TBornesValidation {
    QDate derniere;  // null when there is none
    QDate minimum;
    QDate maximum;
    bool possible = false;
};

// An expense paid before authorisation found in an entry: 'M' petty, 'D' miscellaneous expenses.
struct TDAODetectee {
    QString type;  // empty: none
    QString reference;
};

struct TResultatValidation {
    bool succes = false;
    QString messageUtilisateur;  // shown in a warning box when the validation failed
    QString texteResultat;       // the last page's line
    // Show the note on expenses paid before authorisation: this validation recorded some (general
    // values only), still to be completed and sent.
    bool noteDAO = false;
    int nombreValidees = 0;
};

class TdmAssistValidSession : public TdmModeleModule {
  public:
    TdmAssistValidSession(TdmMain& dm, const SessionContext& etablissement);

    db::Query& qrEcrituresAValider() { return *qrEcrituresAValider_; }
    db::Query& qrBrouillard() { return *qrBrouillard_; }

    QDate GetDerniereDateValidation(QChar valeurs);
    void OuvrirEcrituresAValider(QChar valeurs);
    int GetMaxNumeroEcriture(QChar valeurs);
    // Petty and miscellaneous expenses accounts of the establishment; -1 for none.
    std::pair<std::int64_t, std::int64_t> GetComptesDAO();
    // Numbers and dates one draft; false (nothing done) when it is no longer a draft.
    bool ValiderEcriture(std::int64_t ecritureId, int numero, const QDate& date);
    TDAODetectee DetecterDAO(std::int64_t ecritureId, std::int64_t menues, std::int64_t diverses);
    void CreerEcritureDAO(std::int64_t ecritureId, const QString& type, const QString& reference);
    bool ExisteEcrituresInventaire();
    void MajFlagEditionPassation(TBalancePassation balance, const QString& etablissement, bool inventaire);
    bool ExisteDAONonTransferees();
    // The draft journal of the values (read errors are logged; the list then stays empty).
    void ListeBrouillard(QChar valeurs);
    Currency GetTotalBrouillard(QChar valeurs);

    // ---- the wizard ----
    TChoixValeurs InitialiserChoix();
    TBornesValidation BornesValidation(QChar valeurs);
    // Runs the validation of the values at the date. `passationNonValidee`: an unvalidated handover of
    // the establishment exists (read when the wizard opened). Never throws for a failed validation:
    // the result says what the user is told; nothing of a failed validation remains.
    TResultatValidation Executer(QChar valeurs, const QDate& date, bool passationNonValidee);

  private:
    TdmMain& dm_;
    SessionContext session_;
    std::unique_ptr<db::Query> qrDateValid_, qrDAO_, qrDAOdeb_, qrBrouillard_, qrTravail_, qrMajEcritures_,
        qrEcrituresAValider_, qrMajFlagEditionPassation_, qrEcrInv_;

    db::Connection& connexion() { return dm_.MyConnection(); }
    int validerBrouillards(QChar valeurs, const QDate& date, bool passationNonValidee, bool inventaire);
    // Whether the entries numbered (base, fin] of those values hold an expense paid before authorisation.
    bool daoEntre(QChar valeurs, int base, int fin);
    bool daoDeLaSession_ = false;
};

}  // namespace qor::ledrin::ledger
