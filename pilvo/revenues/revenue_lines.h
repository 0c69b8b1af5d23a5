#pragma once
// The revenue budget line a document is charged to, found or opened: the establishment's account of
// the reference, the revenue service (use "R") of the service reference, and the IMPUTATIONS row of
// that service, domain (or none), activity (or none) and account, each created when missing.
//
// Every call writes inside the caller's transaction. Each level is read with a locking read after the
// row above it is locked, so two users opening the same line at once make one line, never two.
// Errors: a parent that vanished meanwhile (1452) raises EDBMAJImpossible "Réimputation supprimée par
// un autre utilisateur"; a lock wait, deadlock or other refusal of a write raises EDBMAJCumul "Mise à
// jour de cumul impossible" (the save tries again); a failed lookup raises EDBMAJImpossible
// "Détermination de ... impossible".
#include <QString>

#include "framework/session_context.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::revenues {

// A line of a list window's search combo: its text and the identifier it selects.
struct TValeurSelection {
    QString id, texte;
};

// The user's restriction ids (0: none), bound against SERVICE_RESTRICTION, DOMAINE_RESTRICTION and
// ACTIVITE_RESTRICTION.
struct TRestrictionsUtilisateur {
    int service = 0, domaine = 0, activite = 0;
};

// What a failed lookup of the opening logs when its caller words it itself (text and detail).
struct TTexteLecture {
    QString texte, detail;
};

class TOuvertureLigne {
  public:
    TOuvertureLigne(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {}
    // The caller's own log lines for a failed lookup of the revenue service and of the account; the
    // failure then stops with "Mise à jour de la BD impossible".
    void TextesLecture(const TTexteLecture& service, const TTexteLecture& compte) {
        lectureService_ = service;
        lectureCompte_ = compte;
    }

    // The establishment's account for a value that is either one of its accounts or an account
    // reference; opened when it has none.
    int CompteId(int compteOuReference);
    // The establishment's account of that reference, opened when missing.
    int CompteDeReference(int compteReferenceId);
    // The service reference of that code in the establishment; -1 when none.
    int ServiceReferenceDuCode(const QString& code);
    // The revenue service of a service reference, opened (zero credits) when missing.
    int ServiceRecette(int serviceReferenceId);
    // The revenue budget line; -1 when it does not exist (nothing written).
    int ChercherImputation(int serviceId, int domaineId, int activiteId, int compteId);
    // The same, opened (VALIDE "O") when missing. A domain or activity that is not the establishment's
    // is left out, as the line would not be found again otherwise.
    int ImputationId(int serviceId, int domaineId, int activiteId, int compteId);

  private:
    TdmMain& dm_;
    SessionContext session_;
    TTexteLecture lectureService_, lectureCompte_;
    int domaineOuAucun(int domaineId);
    int activiteOuAucune(int activiteId);
};

}  // namespace qor::pilvo::revenues
