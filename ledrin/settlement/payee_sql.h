#pragma once
// The payees of an internal payment line as the validation's statements name them, written once for
// the validation and its documents: the current payee (a line `l`, its payment's beneficiary `b`
// through PAIEMENTS_ORDO, its payee `d`) and the ordered payee of the payment's budget operation `o`.
#include <QString>

namespace qor::ledrin::settlement {

// The current payee's name, RIB, IBAN and BIC ("DIVERS CREANCIERS" and no bank data pour ordre).
inline const QString kSqlNomCourant = QStringLiteral(
    "CASE l.TYPE_DESTINATAIRE_ID WHEN 'B' THEN b.RAISON_SOCIALE WHEN 'D' THEN d.RAISON_SOCIALE ELSE 'DIVERS "
    "CREANCIERS' END");
inline const QString kSqlRibCourant =
    QStringLiteral("CASE l.TYPE_DESTINATAIRE_ID WHEN 'B' THEN b.RIB WHEN 'D' THEN d.RIB ELSE '' END");
inline const QString kSqlIbanCourant =
    QStringLiteral("CASE l.TYPE_DESTINATAIRE_ID WHEN 'B' THEN b.IBAN WHEN 'D' THEN d.IBAN ELSE '' END");
inline const QString kSqlBicCourant =
    QStringLiteral("CASE l.TYPE_DESTINATAIRE_ID WHEN 'B' THEN b.BIC WHEN 'D' THEN d.BIC ELSE '' END");

// A column of the ordered payee: the operation's substitute payee when it names one, else its supplier.
inline QString SqlOrdonne(const char* colonne) {
    return QStringLiteral("IF(TRIM(COALESCE(o.FTRSOC, '')) <> '', o.FT%1, o.FG%1)")
        .arg(QString::fromLatin1(colonne));
}

// The line pays another than the ordered payee, which the accountant certifies: another name, or
// another account, IBAN or BIC for an ordered SEPA payee, RIB for another.
inline QString SqlConditionCertificat() {
    const auto differe = [](const QString& a, const QString& b) {
        return QStringLiteral("RTRIM(COALESCE(%1, '')) <> RTRIM(COALESCE(%2, ''))").arg(a, b);
    };
    return QStringLiteral(
               "(%1 OR (COALESCE(%2, '') = 'O' AND (%3 OR %4)) OR (COALESCE(%2, '') <> 'O' AND %5))")
        .arg(differe(SqlOrdonne("RSOC"), kSqlNomCourant), SqlOrdonne("SEPA"),
             differe(SqlOrdonne("IBAN"), kSqlIbanCourant), differe(SqlOrdonne("BIC"), kSqlBicCourant),
             differe(SqlOrdonne("RIB"), kSqlRibCourant));
}

}  // namespace qor::ledrin::settlement
