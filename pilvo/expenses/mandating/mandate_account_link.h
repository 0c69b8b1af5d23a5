#pragma once
// The general accounts' link to the mandates: the budget account that carries mandated liquidations
// for a general account of the establishment, found through the reference number the two charts
// share. The general-accounting program's balance opens the mandates window on its label.
#include <QString>

#include "platform/db/connection.h"

namespace qor::pilvo::mandating {

// "number - label" of the first such budget account by number; empty when there is none.
QString CompteBudgetMandats(db::Connection& connexion, const QString& etablissementId, const QString& compteCgId);

}  // namespace qor::pilvo::mandating
