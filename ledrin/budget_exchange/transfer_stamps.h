#pragma once
// The stamp of a sent set on the rows it carries: each row named by its id, still unsent, gets the
// set's register id; the count says how many were still unsent (fewer than asked: another sending
// took some meanwhile, and the caller refuses its own).
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/db/connection.h"

namespace qor::ledrin::budget_exchange {

// `table` and `colonneId` are the suite's own names, never a user's; the ids are bound, in blocks.
std::int64_t TamponnerTransfert(db::Connection& connexion, const QString& table, const QString& colonneId,
                                std::int64_t transfertId, const std::vector<std::int64_t>& ids);

}  // namespace qor::ledrin::budget_exchange
