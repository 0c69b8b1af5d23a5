/*
 * Checks and changes one user's password, and computes the range allowed for the working date.
 * Both password methods read the stored hash by the user id given at construction, but only the
 * change locks the row, because its check and its write must see the same value.
 */
#include "vavuv/shell/application_parameters.h"

#include "framework/main_data_module.h"
#include "framework/password.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"
#include "vavuv/shell/cash_offices.h"

namespace qor::vavuv {

TdmParamVavuv::TdmParamVavuv(TdmMain& dm, const SessionContext& ctx, int utilisateurId)
    : dm_(dm), ctx_(ctx), utilisateurId_(utilisateurId) {}

bool TdmParamVavuv::AncienValide(const QString& ancien) {
    const QString stocke = db::ScalarString(dm_.MyConnection(),
                                            QStringLiteral("SELECT MOT_DE_PASSE FROM UTILISATEURS WHERE UTILISATEUR_ID = :u"),
                                            {{QStringLiteral("u"), utilisateurId_}});
    return CheckPassword(ancien, stocke);
}

bool TdmParamVavuv::MajMotPasse(const QString& ancien, const QString& nouveau) {
    // Blank counts as success: three spaces return true and leave the old password in force,
    // without checking `ancien`.
    if (nouveau.trimmed().isEmpty()) return true;
    if (MotDePasseTropLong(nouveau)) return false;
    try {
        TransactionGuard t(dm_);
        const QString stocke = db::ScalarString(
            dm_.MyConnection(), QStringLiteral("SELECT MOT_DE_PASSE FROM UTILISATEURS WHERE UTILISATEUR_ID = :u FOR UPDATE"),
            {{QStringLiteral("u"), utilisateurId_}});
        // Leaves before Commit, so nothing has been written and false tells the caller of the
        // mismatch, whereas a database failure is logged and rethrown.
        if (!CheckPassword(ancien, stocke)) return false;
        db::Run(dm_.MyConnection(), QStringLiteral("UPDATE UTILISATEURS SET MOT_DE_PASSE = :h WHERE UTILISATEUR_ID = :u"),
                {{QStringLiteral("h"), HashPassword(nouveau)}, {QStringLiteral("u"), utilisateurId_}});
        t.Commit();
        return true;
    } catch (const std::exception& e) {
        dm_.Log('W', QStringLiteral("ZID : impossible de modifier le mot de passe"),
                QString::fromUtf8(e.what()) + QStringLiteral(" TdmParamVavuv.MajMotPasse"));
        throw;
    }
}

std::pair<QDate, QDate> TdmParamVavuv::BornesDateSaisie(const QDate& today, int annee, const QString& etat) {
    const QDate debut(annee, 1, 1);
    // For 2018, a today of 15/06/2018 gives a lower bound of 01/01/2018, while 20/12/2017 gives
    // 20/12/2017 itself.
    return {today < debut ? today : debut, DateDeTravailVavuv(today, annee, etat)};
}

}  // namespace qor::vavuv
