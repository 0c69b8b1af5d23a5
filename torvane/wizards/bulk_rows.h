#pragma once
// Rows written a few dozen at a time: one INSERT of many bound rows instead of one per row.
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/value.h"

namespace qor::torvane::wizards {

// Inserts `lignes` (each with one value per column, bound) into `table` in statements of at most
// `parLot` rows: a few dozen, since a statement's preparation grows faster than its parameters.
void InsererParLots(db::Connection& c, const QString& table, const QStringList& colonnes,
                    const std::vector<std::vector<db::Value>>& lignes, int parLot = 25);

}  // namespace qor::torvane::wizards
