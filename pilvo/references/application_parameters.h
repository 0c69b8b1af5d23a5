#pragma once
// The application parameters: the working date moved within the exercise, and the user's own
// password. The old password is checked once, on OK, by the suite's password routine; the new one is
// stored only as its hash, in a transaction of its own.
#include <QDate>
#include <QString>

#include "framework/main_data_module.h"
#include "framework/session_context.h"

namespace qor::pilvo::references {

struct TBornesDate {
    QDate minimum, maximum;
};

// The bounds of the working date for exercise `annee`: from 1 January (or today when earlier) to
// today, or to 31 December of the year (of the next one on a previous exercise's base) when today is
// later.
TBornesDate BornerDate(int annee, bool exerciceCourant, const QDate& aujourdhui);

// The date picked differs from the working date and its year is neither the exercise's nor the next:
// the user is asked to confirm.
bool DateHorsExercice(const QDate& choisie, const QDate& dateTravail, int annee);

// Why a password change is refused (empty: it may be written).
QString ControleMotDePasse(bool ancienReconnu, const QString& nouveau, const QString& confirmation);

class TdmParamAppli {
  public:
    TdmParamAppli(TdmMain& dm, const SessionContext& session, int utilisateurId);

    // The typed text is the user's current password (compared as the login compares it).
    bool AncienMotDePasseReconnu(const QString& tape);
    // Writes the hash of the new password in one transaction; a failure is logged and raised (the
    // transaction rolled back).
    void MajMotPasse(const QString& nouveau);

  private:
    TdmMain& main_;
    SessionContext session_;
    int utilisateur_;
};

}  // namespace qor::pilvo::references
