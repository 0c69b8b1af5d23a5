#pragma once
// The reception of the budget set (kind "BUDGET") that the budget program sends: each received
// service gets its accounting credits and becomes visible to general accounting; when the budget
// accounting is not kept in this installation (COMPTA_BUD "N") the service references come with the
// set and are created or updated too. The set is unnumbered: nothing is registered, the zip is left
// as it is and receiving it again writes the same credits again.
//
// The reception is one journalled transaction, serialised per establishment (two users receiving at
// once: the second waits, then finds the services the first created), that a lock time-out makes
// start again, ten times at most. A lookup that fails fails the reception; nothing is half-stored.
#include <QString>
#include <QStringList>
#include <vector>

#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
class TdmReceptions;
}  // namespace qor

namespace qor::ledrin::budget_exchange {

struct ServiceBudgetRecu {
    QString sernum;  // the service code
    QString serdr;   // its use: "D" expenses, "R" revenue
    Currency credisp;
};

struct ReferenceServiceRecue {
    QString service, libelle, cServ, predefini, stock;
};

// "Dépenses", "Recettes", the code itself for any other non-blank use, "Recettes et dépenses" when blank.
QString LibelleUtilisationBudget(const QString& utilisation);

class TdmAssistRecepBudget {
  public:
    static inline const QString Genre = QStringLiteral("BUDGET");
    // The files looked for: the references too when the budget accounting is kept elsewhere.
    static QStringList Fichiers(bool avecReferences);

    TdmAssistRecepBudget(TdmMain& dm, const SessionContext& ctx);

    void FixeCheminDBF(const QString& dossier) { dossier_ = dossier; }
    // COMPTA_BUD of the current establishment is "O".
    bool ComptaBudgetaireIntegree();

    // What the folder page checks, in order: the folder, the set unzipped into the work folder, its
    // files, its establishment, its year, at least one service with credits above zero, its budget
    // structure (2 counted as 1). An empty refusal when the set may be received.
    struct Controle {
        QString refus;
        QString codetablis;
        int exercice = 0;
        int typeStruc = 0;
        bool avecReferences = false;
        std::vector<ServiceBudgetRecu> services;  // every service of the set, in file order
        std::vector<ReferenceServiceRecue> references;
        // The services with credits above zero, as the check page prints them.
        std::vector<ServiceBudgetRecu> ServicesCredites() const;
    };
    Controle Controler(TdmReceptions& receptions, const QString& dossierTransfert, const QString& dossierTravail);

    // Inside the caller's transaction: the references (created or updated), then every service of the
    // set, whatever its credits (created visible with the reference of its code, or updated).
    // EQorError naming a service code that has no reference in the establishment.
    void RecevoirServicesReferences(const std::vector<ReferenceServiceRecue>& references);
    void RecevoirServices(const std::vector<ServiceBudgetRecu>& services);

    // The reception in its own journalled transactions: up to ten attempts on a lock time-out, then
    // EDBMAJImpossible "Base en cours de modifications. Veuillez réessayer ultérieurement. "; any other
    // error rolls back and goes up.
    void Executer(const Controle& controle);

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    QString dossier_;
};

}  // namespace qor::ledrin::budget_exchange
