// Receivable numbers bound one parameter each.
#include "ledrin/receipts/cash_office/receivable_numbers.h"

namespace qor::ledrin::cash_office {

QString NumerosCreancesLies(const QString& prefixe, const QStringList& numeros, db::NamedValues& valeurs) {
    if (numeros.isEmpty()) return QStringLiteral("1 = 0");
    QStringList noms;
    for (int i = 0; i < numeros.size(); ++i) {
        noms << QStringLiteral(":%1%2").arg(prefixe).arg(i);
        valeurs.push_back({QStringLiteral("%1%2").arg(prefixe).arg(i), numeros[i]});
    }
    return QStringLiteral("C.NUMERO IN (") + noms.join(QLatin1Char(',')) + QLatin1Char(')');
}

}  // namespace qor::ledrin::cash_office
