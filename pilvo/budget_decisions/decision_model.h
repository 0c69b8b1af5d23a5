#pragma once
// The budget-decision model shared by every window of the decisions: the operations still being
// entered (pending: attached to no decision), the emitting and receiving lines of one operation with
// the credit still available on each, and every write of the entry (operation, lines, budget lines,
// services, accounts, renumbering, deletion).
//
// An operation moves amounts between budget lines: an emitting line (SENS "E") gives up an amount
// when its code lowers emitting lines (EMETTEUR_PLUS_MOINS "M") or adds it ("P"); a receiving line
// (SENS "R") always adds. A line counts in the balances while its decision is alive (the counting
// rule, CompteLigne below) and in the available credit until its decision is applied.
//
// The model opens, commits and rolls back no transaction: the window's data module that owns the
// operation's transaction does (decision_entry.h). Every value reaches the server bound.
#include <QDate>
#include <QString>
#include <QtCore/qnamespace.h>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "framework/data_module.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor::pilvo::budget_decisions {

// The four decision types and their DBM.TYPE letters: 1 "I", 2 "V", 3 "O", 4 "D".
QString LettreTypeDBM(int type);
int TypeDBMLettre(const QString& lettre);

// What the user reads of a failure of the base under `phrase` (what could not be done, in the
// program's words): a wait for what another user holds adds the catalogue's message for data another
// user is changing; a value or a key the base refused adds the field it names; a rule of the base
// adds the rule's own message; any other failure leaves the phrase alone. The server's text is never
// in it: the caller logs it.
QString EchecEnClair(TdmMain& dm, std::exception_ptr erreur, const QString& phrase);
// What EchecEnClair adds to its phrase: empty for a failure the program has no more words for.
QString RaisonEnClair(TdmMain& dm, std::exception_ptr erreur);

// Two amounts are equal when they differ by at most a tenth of the smallest unit of the exercise.
bool MontantsEgaux(Currency a, Currency b, int nbDecimales);

// The SQL condition of the counting rule on a DBM row aliased `alias` (left-joined: a pending line has
// no decision and counts). A decision refused by the control authorities never counts; one refused
// by the board counts once it has been printed for the authorities.
QString CompteLigne(const QString& alias);
// A line not yet applied to the budget: pending, or attached to a decision without validation date
// that passes the counting rule (operation alias `od`, decision alias `db`).
QString LigneNonAppliquee(const QString& od, const QString& db);

// A grid column of a list: its field, caption, width in characters and alignment.
struct TColonne {
    QString champ;
    QString libelle;
    int largeur = 10;
    Qt::Alignment alignement = Qt::AlignLeft;
};

// The per-service imbalance: for one service code, the change of its expenses and of its revenues.
struct TDBMDelta {
    QString code;
    Currency depenses;
    Currency recettes;
};

class TDBMDeltas {
  public:
    TDBMDelta& Ajouter();
    int Count() const { return static_cast<int>(items_.size()); }
    TDBMDelta& Items(int index) { return items_.at(static_cast<std::size_t>(index)); }
    const TDBMDelta& Items(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    // The item of that service code (letter case ignored); a new one with both changes 0 otherwise.
    TDBMDelta& Trouver(const QString& code);
    // Removes the first item with that code.
    void Supprimer(const QString& code);
    void SupprimerA(int index) { items_.erase(items_.begin() + index); }

  private:
    std::vector<TDBMDelta> items_;
};

// An operation changed or deleted by another user since it was shown, or a number that cannot be
// drawn because another workstation is numbering an operation of the establishment.
class EOperationConcurrente : public EQorError {
  public:
    using EQorError::EQorError;
};

// The result of the concurrency check of a displayed row.
enum class EtatLigne { Fermee = 0, Inchangee = 1, Modifiee = 2, Supprimee = 3 };

// The base of the entry model and of the decision manager.
class TDBMAncestor : public TCDataModule {
  public:
    TDBMAncestor(TdmMain& dm, const SessionContext& session);
    ~TDBMAncestor() override;

    // 0 authorising-officer decisions (code 11 only), 1 budget modification decisions (other codes).
    int Nature() const { return nature_; }
    void SetNature(int nature) { nature_ = nature; }

    TdmMain& Main() { return dm_; }
    const SessionContext& Session() const { return session_; }

    // The dataset's current row against a fresh read by `statement`: closed or past the end, deleted
    // (no row), unchanged, changed (a column present in both differs).
    EtatLigne InternalInfo(db::Dataset& dataset, db::Query& statement);
    // The same for one operation of the operations list.
    EtatLigne InfoOperation(db::Dataset& dataset, std::int64_t operationId);

    // The services whose revenue change differs from their expense change, over counting lines.
    std::unique_ptr<TDBMDeltas> CalculerDeltas();
    // The totals of activity 0CINT and of account 7588 over counting lines; true when they differ.
    bool DesequilibreContributions(Currency& total0CINT, Currency& total7588);
    // The establishment has an activity 0CINT or an account of reference 7588 (otherwise the
    // internal-contributions test is skipped).
    bool ContributionsApplicables();

    // The working date when it lies in the exercise's year, else 31 December of that year.
    QDate DateSaisie() const;

  protected:
    TdmMain& dm_;
    SessionContext session_;
    int nature_ = 1;
    db::Connection& connexion() { return dm_.MyConnection(); }
    const QString& etab() const { return session_.etablissementId; }
    void log(const QString& texte, const QString& tag, bool erreur);
};

// The operation InsereOperation wrote.
struct TOperationCreee {
    std::int64_t id = -1;
    int numero = 0;
};

class TDBMSaisie : public TDBMAncestor {
  public:
    TDBMSaisie(TdmMain& dm, const SessionContext& session);
    ~TDBMSaisie() override;

    db::Query& tqOperations;
    db::Query& tqEmettrices;
    db::Query& tqReceptrices;

    // ---- the operations list ----
    // filter 0 all, 1 information, 2 vote, 3 inscriptions d'office; order 0 chronological, 1 by code;
    // `toutes` drops the working-kind and pending restrictions. Stays on the current operation.
    void OuvrirOperations(int filtre, int ordre, bool toutes);
    std::vector<TColonne> ColonnesOperations() const;
    std::int64_t GetOperationId();
    std::int64_t GetOperationIdPrecedente();
    std::int64_t GetOperationIdSuivante();
    QString GetNumeroOperation();
    bool LocaliserOperation(std::int64_t operationId);
    bool EstVide() const { return !tqOperations.Active() || tqOperations.IsEmpty(); }
    bool EstOuverte() const { return tqOperations.Active(); }

    // ---- the lines lists ----
    // `lettre` "D", "R" or empty (the operation's side when its code offers the choice); direction 0
    // emitting, 1 receiving.
    void OuvrirLignes(db::Query& dataset, std::int64_t operationId, const QString& lettre, int direction);
    void RafraichirEmettrices(std::int64_t operationId, const QString& lettre);
    void RafraichirReceptrices(std::int64_t operationId, const QString& lettre);
    // The grid columns of a lines list (the account only for revenue lines).
    std::vector<TColonne> ColonnesLignes(db::Query& dataset, const QString& lettre, int direction) const;
    int GetNumeroLigneEmettrice() { return numeroCourant(tqEmettrices); }
    int GetNumeroLigneReceptrice() { return numeroCourant(tqReceptrices); }
    int GetNumeroLigneEmettricePrecedente() { return numeroVoisin(tqEmettrices, -1); }
    int GetNumeroLigneEmettriceSuivante() { return numeroVoisin(tqEmettrices, +1); }
    int GetNumeroLigneReceptricePrecedente() { return numeroVoisin(tqReceptrices, -1); }
    int GetNumeroLigneReceptriceSuivante() { return numeroVoisin(tqReceptrices, +1); }
    bool LocaliserLigneEmettrice(int numero) { return tqEmettrices.Active() && tqEmettrices.Locate("NUMERO", numero); }
    bool LocaliserLigneReceptrice(int numero) {
        return tqReceptrices.Active() && tqReceptrices.Locate("NUMERO", numero);
    }
    EtatLigne InfoLigne(db::Dataset& dataset, std::int64_t operationId, int direction, int numero);

    // ---- reads ----
    int GetMaxNumeroOperation();
    int GetMaxNumeroLigne(std::int64_t operationId, int direction);
    Currency TotalEmetteur(std::int64_t operationId);
    Currency TotalRecepteur(std::int64_t operationId);
    int NbOperationsMemesImputations(std::int64_t operationId);
    // The budget line the operation uses on another line than `saufImputation`, among those matching
    // the service, domain, activity and account (-1 matching a null); false when none.
    bool ImputationDejaUtilisee(std::int64_t operationId, std::int64_t serviceId, std::int64_t domaineId,
                                std::int64_t activiteId, std::int64_t compteId, std::int64_t saufImputation);
    // The services (SERVICE_ID) of the operation's lines of one direction, "(a,b)"; empty when none.
    QString ServicesLignes(std::int64_t operationId, int direction);

    // ---- writes (in the caller's transaction) ----
    // Draws the operation's number under the establishment's numbering row, so two workstations never
    // take the same number; EOperationConcurrente when the other one holds it past the lock wait.
    // `choix` 1 expenses, 2 revenues, 0 none.
    TOperationCreee InsereOperation(int code, int choix, const QString& reference, bool inscriptionOffice,
                                    bool ordonnateur);
    // The operation's id, or -1 after telling the user that the line exists (a duplicate number or
    // budget line); any other failure is raised.
    std::int64_t InsereLigneOpe(std::int64_t operationId, std::int64_t imputationId, Currency montant,
                                const QString& sens, int numero);
    void SupprimerLigne(std::int64_t operationId, std::int64_t imputationId);
    // Deletes the budget line unless something refers to it or it carries amounts; true when gone.
    bool SupprimerImputation(std::int64_t imputationId);
    void DecalerLignes(std::int64_t operationId, int depuis, int decalage);
    void SupprimerOperation(std::int64_t operationId);
    // False after telling the user that the operation was changed by another user.
    bool ModifierReference(std::int64_t operationId, const QString& reference);
    std::int64_t CreerService(std::int64_t serviceReferenceId, const QString& utilisation);
    std::int64_t GetCompte(std::int64_t compteReferenceId);
    // -1 for a missing domain, activity or account. Returns whether the budget line existed.
    bool ChercherImputation(std::int64_t serviceId, std::int64_t domaineId, std::int64_t activiteId,
                            std::int64_t compteId, bool creer, std::int64_t& imputationId);

    std::unique_ptr<TDBMDeltas> ControlerEquilibreServices();

    // The printed list of pending operations: its statement with the establishment bound.
    QString SQLEditionSaisie(int filtre, int ordre) const;

    static QString LettreSens(int direction);

  private:
    std::int64_t operationCourante_ = -1;
    int numeroEmettrice_ = -1, numeroReceptrice_ = -1;
    int numeroCourant(db::Query& q);
    int numeroVoisin(db::Query& q, int sens);
    QString sqlLignes(const QString& restriction) const;
};

// Whether a budget line is used, one rule for the decisions and for the budget's reception: the line
// carries charges, commitments, liquidations, revenues or reversed amounts, or a row of a document, a
// reversal, a payroll or a report names it (most of these rows have no foreign key to the line). The
// decisions' own lines aside: each caller says how they count. Locking reads, in the caller's
// transaction. The tables an older base lacks are skipped; their list is read once.
class TUtilisationImputation {
  public:
    explicit TUtilisationImputation(db::Connection& connexion) : c_(connexion) {}
    bool Utilisee(std::int64_t imputationId);

  private:
    db::Connection& c_;
    std::optional<QStringList> tables_;
};

// A snapshot of the current row of a lines list, handed to the line dialog.
struct TDBMLigne {
    db::Query* dataset = nullptr;
    int numero = -1;
    QString scode, dcode, acode, cnumero;
    Currency montant, dispoR, dispoD;
    std::int64_t imputationId = -1;
    QChar sens = QLatin1Char(' '), utilisation = QLatin1Char(' ');
    std::int64_t serviceId = -1, domaineId = -1, activiteId = -1, compteId = -1;
    Currency lopPlus, lopMoins;
    int direction = 0;
    int recetteDepense = 0;
    std::int64_t operationId = -1;

    TDBMLigne(db::Query& dataset, int recetteDepense, int direction, std::int64_t operationId);
    void Charger();
    bool Suivante();
};

}  // namespace qor::pilvo::budget_decisions
