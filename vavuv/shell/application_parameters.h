#pragma once
// "Paramètres Régies": the working date moved for the rest of the run within the exercise's bounds,
// and the user's own password changed once the old one is recognised. The only write of Vavuv to
// UTILISATEURS, on the user's own row.
#include <QDate>
#include <QString>
#include <utility>

#include "framework/session_context.h"

namespace qor {
class TdmMain;
}

namespace qor::vavuv {

class TdmParamVavuv {
  public:
    TdmParamVavuv(TdmMain& dm, const SessionContext& ctx, int utilisateurId);

    // True when the typed text is the user's password (letter case ignored).
    bool AncienValide(const QString& ancien);
    // Stores the new password's hash when it is not blank, in one transaction that first checks the
    // old one again on the locked row (another workstation may have changed it meanwhile); false,
    // nothing written, when it no longer matches or the new one is too long. A blank new password
    // writes nothing.
    bool MajMotPasse(const QString& ancien, const QString& nouveau);

    // The bounds of the entry date: 01/01 of the year (or today when earlier) to the working date's
    // limit of the exercise's state (or today when earlier).
    static std::pair<QDate, QDate> BornesDateSaisie(const QDate& today, int annee, const QString& etatExercice);

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    int utilisateurId_;
};

}  // namespace qor::vavuv
