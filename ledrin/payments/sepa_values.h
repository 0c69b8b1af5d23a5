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

// Each accented letter of the Windows-1252 set replaced by its plain letter, and the ligatures spelled
// out ("Œ" "OE", "æ" "ae", "ß" "ss"...): a name keeps all its letters in the SEPA character set.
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

// The values of a file that belong to one debtor, payee or creditor (`tiers`, "Débiteur 00042W -
// DUPONT Jean"), checked before they are written: a refusal (EQorError) names him, the field in French
// (`champ`, "l'IBAN du compte à débiter") and the value, then says what is not done (`suite`), so that
// the user knows whose record to correct. Each returns the value as the file carries it.
class ChampsTiers {
  public:
    ChampsTiers(QString tiers, QString suite);
    // The free-text formatter; refused when nothing of the value is left in the SEPA character set (a
    // name in Greek or Cyrillic letters) or when it is longer than `n`.
    QString Texte(const QString& valeur, int n, const QString& champ) const;
    // The element's form and the ISO 7064 MOD 97-10 check digits.
    QString IBAN(const QString& valeur, const QString& champ) const;
    QString BIC(const QString& valeur, const QString& champ) const;
    // Refused unless positive and to the cent: a bank collects or pays what the books record, never a
    // rounded figure of it.
    QString Montant(Currency montant, const QString& champ) const;
    [[noreturn]] void Refuser(const QString& champ, const QString& motif) const;

  private:
    QString tiers_, suite_;
};

}  // namespace qor::ledrin::payments
