#pragma once
// The receivable numbers a cash-office statement looks for, each bound as its own parameter: the
// régisseur receipts' lookups and the reception of a receipts set match receivables by number alike.
#include <QString>
#include <QStringList>

#include "platform/db/statement.h"

namespace qor::ledrin::cash_office {

// "C.NUMERO IN (:p0, :p1, ...)" with each number bound in `valeurs` under `prefixe` and its rank;
// "1 = 0" (nothing matches) for no number.
QString NumerosCreancesLies(const QString& prefixe, const QStringList& numeros, db::NamedValues& valeurs);

}  // namespace qor::ledrin::cash_office
