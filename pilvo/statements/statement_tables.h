#pragma once
// What each budget line received, computed from the budget operations (initial budget, decisions of
// the authorising officer, modification decisions and control-authority entries by operation type),
// laid out in in-memory tables that the budget documents print: the statement of credit openings or
// revenue forecasts, by budget line or by element; the history of the budget lines; and the page
// table of the statement of modifications. Read only: nothing here writes to the base.
//
// The statements read every operation of the establishment in a few set-based statements (one for
// the budget lines, one for the initial budget, one for the modifications summed by line and type)
// and join them in memory, never one statement per budget line.
#include <QChar>
#include <QDateTime>
#include <QString>
#include <array>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/session_context.h"
#include "pilvo/statements/work_table.h"
#include "platform/db/connection.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::statements {

// Levels of a statement: what its rows, or its elements, are.
enum NiveauEtat { neService = 0, neDomaine = 1, neActivite = 2, neCompte = 3 };

// The amounts of one budget line.
struct MontantsLigne {
    Currency budgetInitial;
    Currency decisionsOrdonnateur;        // attached to a modification decision; part of type 1
    std::array<Currency, 7> operations{};  // validated decisions and control-authority entries, types 1..7
    // Types 1..7 as printed: type 1 carries the authorising officer's decisions too.
    std::array<Currency, 7> Types() const;
    Currency Total() const;
    // No initial budget and nothing moved by any type.
    bool Nul() const;
};

// One element a statement or history can be restricted to.
struct ElementEtat {
    int id = -1;
    QString code, libelle;
    QString Texte() const { return code + QStringLiteral(" - ") + libelle; }
};

// "SERVICES GENERAUX", "SERVICES SPECIAUX", "OPERATIONS EN CAPITAL", or empty.
QString LibelleTypeService(const QString& code);

class TdmEtatsBudget {
  public:
    TdmEtatsBudget(db::Connection& connexion, const QString& etablissement);
    TdmEtatsBudget(TdmMain& dm, const SessionContext& contexte);

    // ---- statement of credits ----
    static std::unique_ptr<TableTravail> CreerTableEtatCredits();
    static void AjouterLigneEtatCredits(TableTravail& table, int niveau, const QString& codeService,
                                        const QString& libelleService, const QString& codeDomaine,
                                        const QString& libelleDomaine, const QString& codeActivite,
                                        const QString& libelleActivite, const QString& compte,
                                        const QString& typeService, Currency budgetInitial,
                                        const std::array<Currency, 7>& types, Currency total);

    MontantsLigne CalculerMontantsLigne(int imputationId);
    Currency CumulerDecisionsOrdonnateur(int imputationId);
    Currency CumulerOperationsType(int imputationId, int typeOperation);

    // One row per budget line in use of the utilisation ('D' or 'R'); `elementId` -1 for all elements
    // of the level, `prefixeActivite` empty for every activity.
    std::unique_ptr<TableTravail> RemplirEtatCreditsDetail(QChar utilisation, int niveau, int elementId,
                                                           const QString& prefixeActivite);
    // One row per element of the level, summing its budget lines.
    std::unique_ptr<TableTravail> RemplirEtatCreditsParNiveau(QChar utilisation, int niveau);

    // The initial budget's status: lower-case and upper-case label ("exécutoire"/"EXECUTOIRE" or
    // "provisoire"/"PROVISOIRE").
    std::pair<QString, QString> LibellesStatutBudget();

    // ---- history ----
    static std::unique_ptr<TableTravail> CreerTableHistorique();
    // `typeOperation` -1 and `numeroDbm` -1 leave their cells empty; 11 is the authorising officer's code.
    static void AjouterLigneHistorique(TableTravail& table, const QString& service, const QString& domaine,
                                       const QString& activite, const QString& compte, const QDateTime& dateSaisie,
                                       const QDateTime& dateValidation, int codeOperation, int numeroDbm,
                                       Currency montant, const QString& libelle, const QString& reference,
                                       const QString& codeService, const QString& infoVote,
                                       const QString& libelleInfoVote, const QString& typeOperation);
    // `serviceReferenceId` -1: every service.
    std::unique_ptr<TableTravail> RemplirHistorique(QChar utilisation, int serviceReferenceId);

    // ---- page table of the statement of modifications ----
    static std::unique_ptr<TableTravail> CreerTableEtatBudget();
    // "@@" in codes 2 to 4 is an empty column slot; numbers and dates below 0 (an invalid date) are
    // left empty.
    static void AjouterLigneEtatBudget(TableTravail& table, int numeroPage, const QString& typeService,
                                       const QString& infoVote, int numeroDbm, int codeOperation,
                                       const QDateTime& dateValidation, const QString& code1, const QString& code2,
                                       const QString& code3, const QString& code4, Currency credit1,
                                       Currency recette1, Currency credit2, Currency recette2, Currency credit3,
                                       Currency recette3, Currency credit4, Currency recette4);

    // ---- what the windows offer ----
    // The elements of the lines in use a statement can be restricted to, ordered by code (service:
    // the service reference).
    std::vector<ElementEtat> ElementsEtat(QChar utilisation, int niveau);
    // The services of the lines in use of the utilisation (service references), ordered by code.
    std::vector<ElementEtat> ServicesHistorique(QChar utilisation);
    // True when a line in use of the utilisation has an activity code starting with the text.
    bool ActiviteConcernee(QChar utilisation, const QString& prefixe);

    const QString& Etablissement() const { return etablissement_; }

  private:
    // The amounts of every budget line of the establishment (or of one line), by line.
    std::unordered_map<int, MontantsLigne> montants(int imputationId = -1);

    db::Connection& c_;
    QString etablissement_;
};

}  // namespace qor::pilvo::statements
