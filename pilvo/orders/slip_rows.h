#pragma once
// The row of a new revenue or reduction slip, with the totals it carries from the earlier slips of
// its origin. Written inside the caller's transaction.
#include <QString>
#include <cstdint>

#include "framework/session_context.h"
#include "platform/db/connection.h"

namespace qor::pilvo::orders {

// Slip `id` numbered `numero` of origin `origine` ("RC" revenues, "AR" reductions), edited and
// mandated on the working date, with the earlier slips' totals over their orders in table `ordres`:
// amount, documents as changed and rejected amount, each null over no order (before the first slip,
// or no rejection). The totals are read apart from the insert so that the generation holds no lock
// on the earlier slips' orders.
void InsererBordereau(db::Connection& c, const SessionContext& session, std::int64_t id, int numero, const char* ordres,
                      const char* origine);

}  // namespace qor::pilvo::orders
