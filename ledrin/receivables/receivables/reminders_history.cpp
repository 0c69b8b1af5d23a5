/*
 * Reads the steps edited for one receivable through a single bound query and turns each row into
 * an EditionRelance.
 */
#include "ledrin/receivables/receivables/reminders_history.h"

#include "framework/main_data_module.h"
#include "platform/db/statement.h"

namespace qor::ledrin::receivables {

std::vector<EditionRelance> TdmRelancesContentieux::RelanceContentieux(std::int64_t creanceId) {
    try {
        // The inner joins leave no row without a live version. With one live version the due date
        // is the same on each row, so DATE_EDITION decides the order.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT COALESCE(DATE(V.DELAI), C.DATE_CREANCE) AS DATE_ECHEANCE, T.LIBELLE, E.DATE_EDITION "
                           "FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ANNULEE = 'N' "
                           "AND V.ARCHIVE = 'N' JOIN EDITIONS_CONTENTIEUX E ON E.CREANCE_ID = C.CREANCE_ID "
                           "JOIN ETAPES_CONTENTIEUX T ON T.ETAPE_CONTENTIEUX_ID = E.ETAPE_CONTENTIEUX_ID "
                           "WHERE C.CREANCE_ID = :c ORDER BY DATE_ECHEANCE, E.DATE_EDITION"),
            {{QStringLiteral("c"), static_cast<long long>(creanceId)}});
        std::vector<EditionRelance> r;
        for (q->First(); !q->Eof(); q->Next()) r.push_back({q->Fields(0).AsDate(), q->Fields(1).AsString(), q->Fields(2).AsDate()});
        return r;
    } catch (const std::exception& e) {
        // Kept for DerniereErreur and logged, then the exception goes on, so a failure is not
        // mistaken for an empty history.
        erreur_ = QStringLiteral("LEDR : Echec à la lecture des relances et contentieux. [") + QString::fromUtf8(e.what()) +
                  QStringLiteral("].");
        dm_.Log('W', erreur_, QStringLiteral("TdmRelancesContentieux.RelanceContentieux"));
        throw;
    }
}

}  // namespace qor::ledrin::receivables
