/*
 * Explains a failed payment write: one function recognises a lock wait by the exception's type,
 * the other probes the establishments' flags in list order and words the reason.
 */
#include "ledrin/payments/validation_in_progress.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "platform/db/db_error.h"

namespace qor::ledrin::payments {

QString MotifValidationEnCours(TdmMain& dm, const QStringList& etablissements) {
    for (const QString& e : etablissements) {
        bool tenu = false;
        try {
            // A throw leaves tenu false and the loop goes on: with the first establishment
            // unreadable and the second held, the text names the second.
            tenu = dm.ExisteFlag(e, QStringLiteral("E"));
        } catch (const std::exception&) {
            // Unreadable: the write's own failure is told instead.
        }
        if (tenu)
            return QStringLiteral("Une validation des paiements, une génération d'écritures ou une validation de session "
                                  "est en cours pour l'établissement %1 : les paiements ne pourront y être enregistrés "
                                  "qu'une fois celle-ci terminée.")
                .arg(e);
    }
    return {};
}

bool AttenteVerrouEchouee(const std::exception& e) {
    // Needs the exception as caught by reference: a copy sliced to std::exception would match
    // neither type.
    return dynamic_cast<const db::DbConflict*>(&e) != nullptr || dynamic_cast<const EDBMAJDeadLock*>(&e) != nullptr;
}

}  // namespace qor::ledrin::payments
