// Receivable numbers bound one parameter each.
#include "ledrin/receipts/cash_office/receivable_numbers.h"

namespace qor::ledrin::cash_office {

QString NumerosCreancesLies(const QString& prefixe, const QStringList& numeros, db::NamedValues& valeurs) {
    return db::InCondition(QStringLiteral("C.NUMERO"), prefixe, numeros, valeurs);
}

}  // namespace qor::ledrin::cash_office
