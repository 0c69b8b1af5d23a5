#pragma once
// What every benchmark does between its setup and its timing.
#include <QString>

#include "platform/db/connection.h"

namespace qor::bench {

// The change journal's rows that the setup's statements wrote on this connection (the triggers of the
// journalled tables record every change, whoever makes it), purged before the timing starts: no figure
// pays for the purge of its own setup's journal at its first transaction.
inline void PurgerJournalPreparation(db::Connection& c) {
    c.Execute(QStringLiteral("DELETE FROM W_JOURNAL WHERE CONNEXION = CONNECTION_ID()"));
}

}  // namespace qor::bench
