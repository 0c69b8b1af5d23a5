/*
 * Turns internal values into the text of a payment message and holds such text against its data
 * type, in two layers. The free functions format or check one value, and a failed check raises an
 * error that knows only the tag and the type. ChampsTiers calls them for the values of one party,
 * tests blank input first, and replaces the technical error of a malformed IBAN or BIC with one
 * that names the party and the field. Text is filtered before it is measured, because the filter
 * can change its length.
 */
#include "ledrin/payments/sepa_values.h"

#include <QRegularExpression>

#include "framework/bank_identifiers.h"
#include "framework/exceptions.h"

namespace qor::ledrin::payments {

namespace {

// The plain letter of an accented one of the Windows-1252 set, or the character itself.
QChar sansAccent(QChar c) {
    // These are Unicode values, not Windows-1252 bytes: Ÿ is 0x178 here, though that code page
    // stores it as 0x9F.
    switch (c.unicode()) {
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC4: case 0xC5: return QLatin1Char('A');
    case 0xC7: return QLatin1Char('C');
    case 0xC8: case 0xC9: case 0xCA: case 0xCB: return QLatin1Char('E');
    case 0xCC: case 0xCD: case 0xCE: case 0xCF: return QLatin1Char('I');
    case 0xD0: return QLatin1Char('D');
    case 0xD1: return QLatin1Char('N');
    case 0xD2: case 0xD3: case 0xD4: case 0xD5: case 0xD6: case 0xD8: return QLatin1Char('O');
    case 0xD9: case 0xDA: case 0xDB: case 0xDC: return QLatin1Char('U');
    case 0xDD: case 0x178: return QLatin1Char('Y');
    case 0x160: return QLatin1Char('S');
    case 0x17D: return QLatin1Char('Z');
    case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE4: case 0xE5: return QLatin1Char('a');
    case 0xE7: return QLatin1Char('c');
    case 0xE8: case 0xE9: case 0xEA: case 0xEB: return QLatin1Char('e');
    case 0xEC: case 0xED: case 0xEE: case 0xEF: return QLatin1Char('i');
    case 0xF0: return QLatin1Char('d');
    case 0xF1: return QLatin1Char('n');
    case 0xF2: case 0xF3: case 0xF4: case 0xF5: case 0xF6: case 0xF8: return QLatin1Char('o');
    case 0xF9: case 0xFA: case 0xFB: case 0xFC: return QLatin1Char('u');
    case 0xFD: case 0xFF: return QLatin1Char('y');
    case 0x161: return QLatin1Char('s');
    case 0x17E: return QLatin1Char('z');
    default: return c;
    }
}

// Tests one UTF-16 unit, so both halves of a character outside the basic plane are dropped. A
// combining accent is dropped too, which leaves its base letter in place.
bool permis(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) return true;
    switch (u) {
    case ' ': case '\'': case '(': case ')': case '+': case ',': case '-': case '.': case '/': case ':': case '?':
        return true;
    default:
        return false;
    }
}

// Being noreturn lets a caller end on a refusal without a return statement, as the catch block of
// ValideDecimalNumber does.
[[noreturn]] void refuser(const QString& tag, const QString& type) { throw EQorError(MessageValidationXML(tag, type)); }

// Plain ASCII comparison, unlike QChar::isLetter, which would accept É or a Greek letter.
bool lettre(QChar c) { return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')); }
bool chiffre(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The pattern fixes the width and the separators, and QDate then settles the calendar: 2024-19-01
// and 2024-02-30 both fit the pattern and are refused by the second test.
bool dateValide(const QString& v) {
    static const QRegularExpression forme(QStringLiteral("^[0-9]{4}-[0-1][0-9]-[0-3][0-9]$"));
    return forme.match(v).hasMatch() && QDate::fromString(v, QStringLiteral("yyyy-MM-dd")).isValid();
}

}  // namespace

QString MessageValidationXML(const QString& tag, const QString& type) {
    return QStringLiteral("Erreur de validation XML\r\nTag : ") + tag + QStringLiteral("\r\nType : ") + type;
}

QString SupprimeAccents(const QString& texte) {
    QString r;
    r.reserve(texte.size());
    for (const QChar c : texte) {
        // Ligatures are handled here because sansAccent can return only one character. The result
        // may outgrow the input: "Œuvre" has 5 characters, "OEuvre" 6.
        switch (c.unicode()) {
        case 0x152: r += QLatin1String("OE"); break;
        case 0x153: r += QLatin1String("oe"); break;
        case 0xC6: r += QLatin1String("AE"); break;
        case 0xE6: r += QLatin1String("ae"); break;
        case 0xDF: r += QLatin1String("ss"); break;
        default: r += sansAccent(c);
        }
    }
    return r;
}

QString FiltreCaracteresXML(const QString& texte) {
    QString r;
    r.reserve(texte.size());
    // Accents must go first: filtered directly, "é" would vanish instead of becoming "e".
    for (const QChar c : SupprimeAccents(texte))
        if (permis(c)) r += c;
    return r;
}

QString FormateTexteXML(const QString& texte, int) { return FiltreCaracteresXML(texte); }

// The number is neither padded nor cut. A negative one keeps its minus sign, which
// ValideMaxNumericText refuses.
QString FormateEntierXML(long long valeur, int) { return QString::number(valeur); }

// An invalid date gives an empty string, which ValideISODate refuses.
QString FormateDateXML(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QString FormateDateHeureXML(const QDateTime& dateHeure) {
    // The T is quoted so that Qt copies it as a literal. No zone or offset is written.
    return dateHeure.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

QString FormateMontantXML(Currency montant) {
    // Trailing zeros go first, then a point left bare, then the zero before the point. 100.00
    // becomes "100." and then "100", since the point stops the loop before the integer's own
    // zeros; 0.25 becomes ".25" and -0.50 becomes "-.5". Zero ends as "0", because its point is
    // already gone when the leading zero is looked for.
    QString t = montant.toString(2);
    while (t.endsWith(QLatin1Char('0')) && t.contains(QLatin1Char('.'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    if (t.startsWith(QLatin1String("0."))) t.remove(0, 1);
    else if (t.startsWith(QLatin1String("-0."))) t.remove(1, 1);
    return t;
}

QString FormateDecimalXML(Currency montant) { return FormateMontantXML(montant); }

QString ValideMaxText(const QString& valeur, int n, const QString& tag) {
    // The 255 ceiling holds even when n is larger; the type named in the error still carries n.
    if (valeur.isEmpty() || valeur.size() > n || valeur.size() > 255)
        refuser(tag, QStringLiteral("Max%1Text").arg(n));
    return valeur;
}

QString ValideMaxNumericText(const QString& valeur, int n, const QString& tag) {
    bool ok = !valeur.isEmpty() && valeur.size() <= n && valeur.size() <= 255;
    for (const QChar c : valeur) ok = ok && chiffre(c);
    if (!ok) refuser(tag, QStringLiteral("Max%1NumericText").arg(n));
    return valeur;
}

QString ValideISODate(const QString& valeur, const QString& tag) {
    if (!dateValide(valeur)) refuser(tag, QStringLiteral("IsoDate"));
    return valeur;
}

QString ValideISODateTime(const QString& valeur, const QString& tag) {
    static const QRegularExpression forme(QStringLiteral("^([0-9]{4}-[0-1][0-9]-[0-3][0-9])[Tt]([0-2][0-9]):([0-5][0-9]):([0-5][0-9])$"));
    const auto m = forme.match(valeur);
    // The pattern lets hours 24 to 29 through, hence the test on the second capture. The
    // short-circuit order matters: the captures are read only after a match.
    if (!m.hasMatch() || !dateValide(m.captured(1)) || m.captured(2).toInt() > 23) refuser(tag, QStringLiteral("IsoDate"));
    return valeur;
}

QString ValideCurrencyAndAmount(const QString& valeur, const QString& tag) {
    static const QRegularExpression forme(QStringLiteral("^[+-]?[0-9]*(\\.[0-9]{1,2})?$"));
    const qsizetype point = valeur.indexOf(QLatin1Char('.'));
    // The length counts digits and sign but not the point, so a sign uses up one of the 18 places.
    const qsizetype m = valeur.size() - (point >= 0 ? 1 : 0);
    // Every part of the pattern is optional, so an empty text or a lone "+" matches it; the search
    // for a digit refuses them. "5." fails the pattern itself, which wants one or two digits after
    // a point.
    bool ok = forme.match(valeur).hasMatch() && m <= 18 && valeur.contains(QRegularExpression(QStringLiteral("[0-9]")));
    if (ok) {
        try {
            ok = Currency::parseDecimal(valeur).has_value();
        } catch (const std::exception&) {
            ok = false;  // beyond the fixed-point range
        }
    }
    if (!ok) refuser(tag, QStringLiteral("CurrencyAndAmount"));
    return valeur;
}

QString ValideDecimalNumber(const QString& valeur, const QString& tag) {
    // Same rule as an amount; the error is caught only to be raised again under this type's name.
    try {
        return ValideCurrencyAndAmount(valeur, tag);
    } catch (const EQorError&) {
        refuser(tag, QStringLiteral("DecimalNumber"));
    }
}

QString ValideServiceLevelCode(const QString& valeur, const QString& tag) {
    if (valeur != QLatin1String("SEPA")) refuser(tag, QStringLiteral("ServiceLevelCode"));
    return valeur;
}

QString ValidePaymentMethodCode(const QString& valeur, const QString& tag) {
    if (valeur != QLatin1String("CHK") && valeur != QLatin1String("TRF") && valeur != QLatin1String("TRA"))
        refuser(tag, QStringLiteral("PaymentMethodCode"));
    return valeur;
}

QString ValideChargeBearerTypeCode(const QString& valeur, const QString& tag) {
    static const QStringList codes{QStringLiteral("DEBT"), QStringLiteral("CRED"), QStringLiteral("SHAR"),
                                   QStringLiteral("SLEV")};
    if (!codes.contains(valeur)) refuser(tag, QStringLiteral("ChargeBearerTypeCode"));
    return valeur;
}

QString ValideIBANIdentifier(const QString& valeur, const QString& tag) {
    // Five is the shortest form: two capitals for the country, two check digits and one more
    // character. The check digits are not computed here; ChampsTiers::IBAN does that through
    // ControleIBAN.
    bool ok = valeur.size() >= 5 && valeur.size() <= 34;
    for (qsizetype i = 0; ok && i < valeur.size(); ++i) {
        const QChar c = valeur.at(i);
        if (i < 2) ok = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        else if (i < 4) ok = chiffre(c);
        else ok = chiffre(c) || lettre(c);
    }
    if (!ok) refuser(tag, QStringLiteral("VIBANIdentifier"));
    return valeur;
}

QString ValideBICIdentifier(const QString& valeur, const QString& tag) {
    // Comparing with the upper-case copy refuses small letters, which lettre would accept below.
    bool ok = (valeur.size() == 8 || valeur.size() == 11) && valeur == valeur.toUpper();
    for (qsizetype i = 0; ok && i < valeur.size(); ++i) {
        const QChar c = valeur.at(i);
        if (i < 6) ok = lettre(c);
        else if (i == 6) ok = lettre(c) || (c >= QLatin1Char('2') && c <= QLatin1Char('9'));
        else if (i == 7) ok = (lettre(c) && c.toUpper() != QLatin1Char('O')) || chiffre(c);
        else ok = lettre(c) || chiffre(c);
    }
    if (!ok) refuser(tag, QStringLiteral("VBICIdentifier"));
    return valeur;
}

ChampsTiers::ChampsTiers(QString tiers, QString suite) : tiers_(std::move(tiers)), suite_(std::move(suite)) {}

void ChampsTiers::Refuser(const QString& champ, const QString& motif) const {
    // Reads as "party : field reason. consequence", so `motif` comes without a final full stop.
    throw EQorError(tiers_ + QStringLiteral(" : ") + champ + QLatin1Char(' ') + motif + QStringLiteral(". ") + suite_);
}

namespace {
QString cite(const QString& v) { return QString::fromUtf8("« ") + v + QString::fromUtf8(" »"); }
}  // namespace

QString ChampsTiers::Texte(const QString& valeur, int n, const QString& champ) const {
    // Both forms are needed: the raw value tells a blank field from one the filter emptied, and
    // each gets its own message.
    const QString t = FormateTexteXML(valeur, n);
    if (valeur.trimmed().isEmpty()) Refuser(champ, QString::fromUtf8("n'est pas renseigné"));
    // Trimmed because spaces survive the filter: two Greek words leave one space, which is not a
    // name.
    if (t.trimmed().isEmpty())
        Refuser(champ, cite(valeur) + QString::fromUtf8(" ne contient aucun caractère admis dans un fichier SEPA (lettres "
                                                        "latines, chiffres)"));
    // Measured after filtering, on what the file will carry. The arg call applies to the literal
    // alone, so a "%1" inside the quoted value stays as typed.
    if (t.size() > n) Refuser(champ, cite(valeur) + QString::fromUtf8(" dépasse %1 caractères").arg(n));
    return t;
}

QString ChampsTiers::IBAN(const QString& valeur, const QString& champ) const {
    if (valeur.trimmed().isEmpty()) Refuser(champ, QString::fromUtf8("n'est pas renseigné"));
    try {
        ValideIBANIdentifier(valeur, QStringLiteral("IBAN"));
    } catch (const EQorError&) {
        Refuser(champ, cite(valeur) + QString::fromUtf8(" n'a pas la forme d'un IBAN"));
    }
    // Runs only once the form is accepted, so a mistyped character and a wrong check key give
    // different messages.
    if (!ControleIBAN(valeur, true)) Refuser(champ, cite(valeur) + QString::fromUtf8(" est incorrect (clé de contrôle)"));
    return valeur;
}

QString ChampsTiers::BIC(const QString& valeur, const QString& champ) const {
    if (valeur.trimmed().isEmpty()) Refuser(champ, QString::fromUtf8("n'est pas renseigné"));
    try {
        return ValideBICIdentifier(valeur, QStringLiteral("BIC"));
    } catch (const EQorError&) {
        Refuser(champ, cite(valeur) + QString::fromUtf8(" n'a pas la forme d'un BIC (8 ou 11 lettres et chiffres)"));
    }
}

QString ChampsTiers::Montant(Currency montant, const QString& champ) const {
    // Must precede the formatting, which rounds: 12.345 would otherwise go out as a two-decimal
    // amount with no error. The message shows the full figure, without its trailing zeros.
    if (montant.rounded(2) != montant) {
        QString t = montant.toString(4);
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        Refuser(champ, t + QString::fromUtf8(" a plus de deux décimales"));
    }
    // Zero is refused along with negative amounts.
    if (montant <= Currency()) Refuser(champ, montant.toString(2) + QString::fromUtf8(" n'est pas positif"));
    return ValideCurrencyAndAmount(FormateMontantXML(montant), QStringLiteral("InstdAmt"));
}

}  // namespace qor::ledrin::payments
