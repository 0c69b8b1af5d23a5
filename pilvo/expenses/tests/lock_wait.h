#pragma once
// For the two-workstation tests of the expense documents: waits until the server shows a connection
// held up by another transaction's lock, rather than sleeping and hoping it got there. The wait is
// seen as InnoDB's lock wait, or as the connection still running a statement matching `motif` (a
// LIKE pattern; inside a trigger, the trigger's own statement) that can only be waiting there:
// InnoDB does not list every waiting transaction. Watched by an administrator, who sees every
// connection, including one inside a routine running as its definer.
#include <chrono>
#include <thread>

#include "platform/db/connection.h"
#include "platform/db/statement.h"

namespace qor::testing {

inline bool AttendreVerrou(db::Connection& administrateur, unsigned long connexion, const QString& motif = QString()) {
    // Two minutes at most: a loaded machine may take long to get there.
    for (int i = 0; i < 12000; ++i) {
        if (db::Exists(administrateur,
                       QStringLiteral("SELECT 1 FROM information_schema.INNODB_TRX WHERE trx_mysql_thread_id = :id "
                                      "AND trx_state = 'LOCK WAIT' UNION ALL SELECT 1 FROM information_schema.PROCESSLIST "
                                      "WHERE ID = :id2 AND COMMAND <> 'Sleep' AND :motif <> '' AND INFO LIKE :motif2"),
                       {{QStringLiteral("id"), static_cast<long long>(connexion)},
                        {QStringLiteral("id2"), static_cast<long long>(connexion)},
                        {QStringLiteral("motif"), motif},
                        {QStringLiteral("motif2"), motif}}))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace qor::testing
