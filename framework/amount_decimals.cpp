/*
 * Refuses amounts with more decimals than allowed, comparing each with its own truncation and
 * quoting it exactly in the error.
 */
#include "framework/amount_decimals.h"

#include <algorithm>

#include "framework/session_context.h"

namespace qor {

QString TexteMontantExact(Currency montant) {
    // "12.0000" loses its zeros, then its point; the point stops the loop, so "100.0000" stays
    // "100".
    QString t = montant.toString(4);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    return t;
}

bool DepasseDecimales(Currency montant, int decimales) {
    // With 2 decimals, 99.995 truncates to 99.99 and differs.
    return montant.truncated(std::clamp(decimales, 0, 4)) != montant;
}

void ControlerDecimales(Currency montant, int decimales, const QString& nom) {
    if (!DepasseDecimales(montant, decimales)) return;
    throw EMontantDecimales(QStringLiteral("%1 : « %2 » a plus de décimales que l'exercice n'en admet (%3).")
                                .arg(nom, TexteMontantExact(montant))
                                .arg(std::clamp(decimales, 0, 4)));
}

void ControlerDecimales(Currency montant, const SessionContext& session, const QString& nom) {
    ControlerDecimales(montant, session.nbDecimales, nom);
}

}  // namespace qor
