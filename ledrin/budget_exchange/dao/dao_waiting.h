#pragma once
// The expenses paid before authorisation awaiting their sending to the budget program: the
// ECRITURES_DAO rows the session validation recorded, one list row per positive credit line of the
// entry, that the accountant completes with a service, an account by nature and a comment, or
// deletes (the entry itself stays in the journal).
//
// State of a DAO, shown and never stored: "OK" when its account by nature is set (id above 0) and,
// for a petty expense, its nature is not blank; "A modifier" otherwise.
#include <QDate>
#include <QString>
#include <cstdint>
#include <exception>
#include <vector>

#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
namespace db {
class Connection;
}
}  // namespace qor

namespace qor::ledrin::budget_exchange {

// "OK" or "A modifier" for a DAO of that kind, account id (0 or less: none) and nature.
QString EtatDAO(const QString& type, std::int64_t compteId, const QString& nature);

struct TDAOenAttente {
    std::int64_t ecritureId = 0;
    std::int64_t compteCgId = 0;  // 0 when none
    QString type;                 // "D" or "M"
    QString nature;
    int service = -1;  // SERVICES.SERVICE_ID, -1 when none
    QString serviceCode, commentaire;
    QDate dateSaisie, dateValidation;
    Currency credit;
    QString numCompteNature, numComptePaiement, libComptePaiement;
    QString Etat() const { return EtatDAO(type, compteCgId, nature); }
};

struct TServiceDAO {
    int serviceId = 0;
    int serviceReferenceId = 0;
    QString code, libelle;
};

struct TCompteDAO {
    std::int64_t compteId = 0;
    QString numero, libelle;
};

// Selection index of the list: all rows, the rows to modify, the rows OK.
enum TEtatSelectionDAO { dsTout = 0, dsAModifier = 1, dsOK = 2 };

enum class TIssueSaisieDAO {
    Enregistree,  // committed
    Transferee,   // sent meanwhile by another user: nothing written, `message` says so
    Modifiee,     // changed or deleted meanwhile by another user: nothing written, `message` says so
    Echec,        // an error: rolled back, `message` is what was logged
};

struct TResultatSaisieDAO {
    TIssueSaisieDAO issue = TIssueSaisieDAO::Echec;
    QString message;
};

class TdmDAOenAttente {
  public:
    TdmDAOenAttente(TdmMain& dm, const SessionContext& session);

    // The waiting DAO of the establishment of kind 'D' or 'M' with a positive credit, by entry date
    // then entry; `etat` a TEtatSelectionDAO.
    std::vector<TDAOenAttente> SelectionnerDAO(QChar type, int etat);
    // The establishment's services that may carry a DAO, by type, order and code.
    std::vector<TServiceDAO> ChargerServices();
    // The establishment's class 6 accounts, or those of the text's first two characters when the
    // text begins with "6", by number.
    std::vector<TCompteDAO> ChargerComptes(const QString& texte);
    // True when the service's accounting credits less its movements are below `montant`.
    bool CreditsInsuffisants(int serviceId, Currency montant);
    // True when the DAO has been sent (read afresh).
    bool EstTransferee(std::int64_t ecritureId);

    // Inside the caller's transaction: the completed fields (`serviceId` -1 for none). Raises (logged).
    void MajDAO(std::int64_t ecritureId, const QString& nature, int serviceId, std::int64_t compteId,
                const QString& commentaire);
    // Inside the caller's transaction: removes the DAO record, never the entry. Raises (logged).
    void SupprimeDAO(std::int64_t ecritureId);

    // When the detail dialog opens: what it edits of the DAO, read afresh into `dao`, and the digest
    // its save compares, both from one view of the base. False when the DAO is gone.
    bool Recharger(TDAOenAttente& dao, EmpreinteEnregistrement& empreinte);
    // The save of the detail dialog in its own transaction: the DAO is locked and its transfer read
    // again first; sent meanwhile, nothing is written; changed by another user since `empreinte` was
    // loaded (or when nothing was loaded), nothing is written either.
    TResultatSaisieDAO Enregistrer(std::int64_t ecritureId, const QString& nature, int serviceId,
                                   std::int64_t compteId, const QString& commentaire,
                                   const EmpreinteEnregistrement& empreinte);
    // The deletion in its own transaction, refused for a DAO sent meanwhile; an empty message when
    // the DAO is deleted, else what the user is told.
    QString Supprimer(std::int64_t ecritureId);

  private:
    TdmMain& dm_;
    SessionContext session_;
    db::Connection& conn();
    void log(char niveau, const QString& texte, const QString& tag) const;
    // What the user is told of a failed save or deletion: `texte`, or the message of a lock wait.
    QString TexteEchec(std::exception_ptr erreur, const QString& texte) const;
};

}  // namespace qor::ledrin::budget_exchange
