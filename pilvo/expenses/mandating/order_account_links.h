#pragma once
// The general accounts' links to the revenue, reduction and reversal orders: the budget account that
// carries ordered documents for a general account of the establishment, found through the reference
// number the two charts share, as "number - label" (the general-accounting balance opens the orders
// windows on it). Empty when there is none.
#include <QString>

#include "platform/db/connection.h"

namespace qor::pilvo::mandating {

// Revenue orders: input revenues' and external invoices' lines, mémoires and their corrections that
// have a revenue order; the first by label.
QString CompteBudgetRecettes(db::Connection& connexion, const QString& etablissementId, const QString& compteCgId);
// Reduction orders: reduction entries, credit notes and mémoire corrections that have a reduction
// order; the first by label.
QString CompteBudgetReducRecettes(db::Connection& connexion, const QString& etablissementId, const QString& compteCgId);
// Reversal orders: reversals that have a reversal order; the first by number.
QString CompteBudgetReversements(db::Connection& connexion, const QString& etablissementId, const QString& compteCgId);

}  // namespace qor::pilvo::mandating
