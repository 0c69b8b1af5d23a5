/*
 * Reads a user's stored password hash and replaces it inside a guarded transaction; a standard
 * exception raised during the replacement is logged, then passed on to the caller.
 */
#include "ledrin/parameters/application_store.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/password.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"

namespace qor::ledrin::parameters {

QString TdmParamAppli::MotDePasseStocke(int utilisateurId) {
    return db::ScalarString(dm_.MyConnection(),
                            QStringLiteral("SELECT MOT_DE_PASSE FROM UTILISATEURS WHERE UTILISATEUR_ID = :id"),
                            {{QStringLiteral("id"), utilisateurId}});
}

QString TdmParamAppli::MajMotPasse(int utilisateurId, const QString& nouveau) {
    try {
        // The length is checked on the typed text, since the hash no longer shows it, and before
        // the transaction opens, so a refusal touches no row.
        if (MotDePasseTropLong(nouveau))
            throw EQorError(QStringLiteral("Le mot de passe ne peut dépasser %1 caractères.").arg(kLongueurMaxMotDePasse));
        const QString hash = HashPassword(nouveau);
        TransactionGuard transaction(dm_);
        const std::int64_t n =
            db::Run(dm_.MyConnection(), QStringLiteral("UPDATE UTILISATEURS SET MOT_DE_PASSE = :mdp WHERE UTILISATEUR_ID = :id"),
                    {{QStringLiteral("mdp"), hash}, {QStringLiteral("id"), utilisateurId}});
        // Zero rows updated means the user's row is gone; throwing here skips Commit.
        if (n != 1) throw EQorError(QStringLiteral("L'utilisateur n'existe plus."));
        transaction.Commit();
        return hash;
    } catch (const std::exception& e) {
        // The exception is logged and rethrown unchanged, so the caller must still handle it.
        dm_.Log('W', QStringLiteral("LEDRIN : impossible de modifier le mot de passe"),
                QString::fromUtf8(e.what()) + QStringLiteral(" TfrmParamAppli.MajMotPasse"));
        throw;
    }
}

}  // namespace qor::ledrin::parameters
