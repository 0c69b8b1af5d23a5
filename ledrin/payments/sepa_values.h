#pragma once
// The values of an ISO 20022 payment message: formatters that turn an internal value into the text the
// message carries, and checks that hold such a text against its element's data type. A check returns
// its value unchanged or throws EQorError with the three lines "Erreur de validation XML", "Tag : "
// and "Type : " (CR LF between them). No state, no database.
#include <QDate>
#include <QDateTime>
#include <QString>

#include "platform/text/currency.h"

namespace qor::ledrin::payments {

// Each accented letter of the Windows-1252 set replaced by its plain letter (Æ, œ, ß... stay).
QString SupprimeAccents(const QString& texte);
// The accents removed, then only letters A-Z a-z, digits and  space ' ( ) + , - . / : ?  kept.
QString FiltreCaracteresXML(const QString& texte);
// The filtered text, not cut: the length is the check's (ValideMaxText).
QString FormateTexteXML(const QString& texte, int longueurMax);
QString FormateEntierXML(long long valeur, int longueurMax);
QString FormateDateXML(const QDate& date);
QString FormateDateHeureXML(const QDateTime& dateHeure);
// Rounded to two decimals, only significant digits: 1234.5, 100, .25, -3.1.
QString FormateMontantXML(Currency montant);
QString FormateDecimalXML(Currency montant);

QString ValideMaxText(const QString& valeur, int n, const QString& tag);
QString ValideMaxNumericText(const QString& valeur, int n, const QString& tag);
QString ValideISODate(const QString& valeur, const QString& tag);
QString ValideISODateTime(const QString& valeur, const QString& tag);
QString ValideCurrencyAndAmount(const QString& valeur, const QString& tag);
QString ValideDecimalNumber(const QString& valeur, const QString& tag);
QString ValideServiceLevelCode(const QString& valeur, const QString& tag);
QString ValidePaymentMethodCode(const QString& valeur, const QString& tag);
QString ValideChargeBearerTypeCode(const QString& valeur, const QString& tag);
QString ValideIBANIdentifier(const QString& valeur, const QString& tag);
QString ValideBICIdentifier(const QString& valeur, const QString& tag);

// The text of a failed check.
QString MessageValidationXML(const QString& tag, const QString& type);

}  // namespace qor::ledrin::payments
