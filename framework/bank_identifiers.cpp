/*
 * Checks, converts and lays out French bank account numbers, IBANs, BICs and creditor identifiers
 * held as text. The IBAN and creditor checks share one path: the first four characters move behind
 * the identifier, LettresEnChiffres turns letters into numbers, and Modulo97 must then leave 1.
 * CalculerIBAN uses the same sum to find the two check digits. RIB keys have their own letter
 * table and weighted sum. The IBAN, BIC and creditor checks refuse small letters instead of
 * converting them. VerifierRIB and VerifierIBAN turn a check's yes or no into an answer code,
 * asking the user unless silent.
 */
#include "framework/bank_identifiers.h"

#include "framework/globals.h"
#include "framework/message_dialog.h"

namespace qor {

namespace {

// ASCII digits only, unlike QChar::isDigit, because Modulo97 subtracts '0' from the character
// code.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
bool isCapital(QChar c) {
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}
// An empty string is refused, not accepted for lack of a wrong character.
bool allDigits(const QString& s) {
    for (QChar c : s)
        if (!isDigit(c)) return false;
    return !s.isEmpty();
}

void warn(const QString& text) {
    MessageDlgQOR(text, mtWarning, mbOKOnly, 0);
}

// The digit that stands for a letter of a RIB account number.
int ribLetterDigit(QChar c) {
    // The position in the table plus one is the digit: S is in "BKS", position 1, so it counts as
    // 2. Only capitals match.
    static const char* const groups[] = {"AJ", "BKS", "CLT", "DMU", "ENV", "FOW", "GPX", "HQY", "IRZ"};
    for (int d = 0; d < 9; ++d)
        if (QString::fromLatin1(groups[d]).contains(c)) return d + 1;
    return -1;
}

}  // namespace

// ---- RIB ----

bool ControleCleRIB(const QString& rib) {
    QString r = rib;
    r.remove(QLatin1Char(' '));
    if (r.length() != 23) return false;
    const QString bankBranch = r.left(10);
    const QString account = r.mid(10, 11).toUpper();
    const QString key = r.mid(21, 2);
    if (!allDigits(bankBranch) || !allDigits(key)) return false;
    QString converted;
    for (QChar c : account) {
        if (isDigit(c)) {
            converted.append(c);
            continue;
        }
        const int d = ribLetterDigit(c);
        if (d < 0) return false;
        converted.append(QChar(u'0' + d));
    }
    // The 23 digits would overflow 64 bits, so they are taken as 10 and 13 digits. Bank and branch
    // 0000000001 with a zero account and key 82 gives 1 * 15 + 82 = 97, which passes.
    const long long v = bankBranch.toLongLong();
    const long long u = (converted + key).toLongLong();
    // All zeros would leave remainder 0 and pass, hence the separate refusal.
    if (v == 0 && u == 0) return false;
    // bank + branch + account + key is a multiple of 97; 10^13 mod 97 = 15.
    return ((v % 97) * 15 + (u % 97)) % 97 == 0;
}

QString NormaliserIdentifiantBancaire(const QString& identifiant) {
    QString out;
    out.reserve(identifiant.size());
    for (const QChar c : identifiant) {
        // Other stray characters are kept, so that a later check can refuse them.
        if (c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('.')) continue;
        out.append(c.toUpper());
    }
    return out;
}

QString FormaterRIB(const QString& rib) {
    // Cuts by position, so the RIB must come without blanks; anything after the 23rd character is
    // dropped.
    return rib.mid(0, 5) + QLatin1Char(' ') + rib.mid(5, 5) + QLatin1Char(' ') + rib.mid(10, 11) +
           QLatin1Char(' ') + rib.mid(21, 2);
}

// ---- IBAN ----

QString LettresEnChiffres(const QString& text) {
    QString out;
    for (QChar c : text) {
        // "FR" becomes "1527": F is 5 + 10 = 15 and R is 17 + 10 = 27.
        if (isCapital(c))
            out += QString::number(c.unicode() - u'A' + 10);
        else
            out.append(c);
    }
    return out;
}

int Modulo97(const QString& digits) {
    int remainder = 0;
    for (QChar c : digits) {
        if (!isDigit(c)) return -1;
        // The remainder stays below 97, so the largest intermediate value is 96 * 10 + 9 = 969,
        // whatever the length. An empty string gives 0.
        remainder = (remainder * 10 + (c.unicode() - u'0')) % 97;
    }
    return remainder;
}

bool ControleIBAN(const QString& iban, bool silencieux) {
    bool ok = iban.length() >= 2 && isCapital(iban.at(0)) && isCapital(iban.at(1));
    for (QChar c : iban)
        if (!isCapital(c) && !isDigit(c)) ok = false;
    if (ok) {
        static const QStringList french = {QStringLiteral("FR"), QStringLiteral("MQ"), QStringLiteral("GP"),
                                           QStringLiteral("GF"), QStringLiteral("RE"), QStringLiteral("YT")};
        const int n = static_cast<int>(iban.length());
        ok = french.contains(iban.left(2)) ? n == 27 : (n >= 15 && n <= 34);
    }
    // The loop above let through only capitals and digits, so the converted text is all digits and
    // Modulo97 cannot answer -1 here.
    if (ok) ok = Modulo97(LettresEnChiffres(iban.mid(4) + iban.left(4))) == 1;
    if (!ok && !silencieux) warn(QStringLiteral("I.B.A.N. Incorrect."));
    return ok;
}

QString FormaterIBAN(const QString& iban) {
    QStringList groups;
    // Nine groups are joined even when the text runs out: 27 characters fill seven, and the two
    // empty ones leave two trailing blanks.
    for (int start = 0; start < 34; start += 4) groups << iban.mid(start, 4);
    return groups.join(QLatin1Char(' '));
}

QString RibDeIban(const QString& iban, QChar codeMetropole, int classement) {
    if (codeMetropole != QLatin1Char('E') && classement != 99)
        return iban.mid(4, 5) + iban.mid(9, 5) + iban.mid(14, 11) + iban.mid(25, 2);
    return iban.mid(4);
}

QString CalculerIBAN(const QString& rib) {
    const QString upper = rib.toUpper();
    // "152700" is FR in numbers followed by 00 in place of the unknown check digits. An all-digit
    // RIB with a right key is a multiple of 97, so only 152700 counts: remainder 22, key 98 - 22 =
    // 76.
    const int key = 98 - Modulo97(LettresEnChiffres(upper) + QStringLiteral("152700"));
    return QStringLiteral("FR") + QStringLiteral("%1").arg(key, 2, 10, QLatin1Char('0')) + upper;
}

// ---- BIC ----

bool ControleBIC(const QString& bic) {
    if (bic.isEmpty()) {
        warn(QStringLiteral("B.I.C. non renseigné."));
        return false;
    }
    for (QChar c : bic) {
        if (!isCapital(c) && !isDigit(c)) {
            warn(QStringLiteral("Le B.I.C. contient des caractères interdits."));
            return false;
        }
    }
    // Must come before the tests below, which read the first eight characters by position.
    if (bic.length() != 8 && bic.length() != 11) {
        warn(QStringLiteral("Longueur du B.I.C. incorrecte."));
        return false;
    }
    for (int i = 0; i < 6; ++i) {
        if (!isCapital(bic.at(i))) {
            warn(QStringLiteral("Les 6 premiers caractères du B.I.C. doivent être des lettres."));
            return false;
        }
    }
    if (bic.at(6) == QLatin1Char('0') || bic.at(6) == QLatin1Char('1')) {
        warn(QStringLiteral("Le septième caractère ne doit pas être 0 ou 1."));
        return false;
    }
    if (bic.at(7) == QLatin1Char('O')) {
        warn(QStringLiteral("Le huitième caractère ne doit pas être la lettre O."));
        return false;
    }
    return true;
}

// ---- ICS ----

bool ControleICS(const QString& ics, bool silencieux) {
    const QString s = ics.trimmed();
    // The length test comes first, as the positions read here and up to index 12 in the next loop
    // rely on it.
    bool ok = s.length() > 12 && s.left(2) == QLatin1String("FR") && isDigit(s.at(2)) && isDigit(s.at(3)) &&
              s.mid(4, 3) == QLatin1String("ESD");
    for (int i = 7; ok && i < 13; ++i) {
        const QChar c = s.at(i);
        ok = isDigit(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    }
    for (int i = 13; ok && i < s.length(); ++i) ok = isDigit(s.at(i)) || isCapital(s.at(i));
    // The check digits cover the national identifier and the country, not the business code.
    if (ok) ok = Modulo97(LettresEnChiffres(s.mid(7) + s.left(4))) == 1;
    if (!ok && !silencieux) warn(QStringLiteral("ICS Incorrect."));
    return ok;
}

// ---- typed identifiers ----

namespace {

bool noBankIdentifierNeeded(int typePaiement) {
    return typePaiement == 2 || typePaiement == 8 || typePaiement == 99;
}

}  // namespace

int VerifierRIB(int typePaiement, const QString& rib, const QString& domiciliation, bool silencieux) {
    if (CodeMetropole == QLatin1Char('E')) return 1;
    if (domiciliation.trimmed().toUpper() == QLatin1String("POUR ORDRE")) return 1;
    // Only a payment type of 0 or less may leave the field empty; with a positive type an empty
    // RIB goes on to the checks below.
    if (typePaiement <= 0 && rib.trimmed().isEmpty()) return 0;
    if (noBankIdentifierNeeded(typePaiement)) return 1;
    if (ControleCleRIB(rib)) return 1;
    // Silent mode answers as if the user had declined to correct the RIB.
    if (silencieux) return mrNo;
    return MessageDlgQOR(QStringLiteral("R.I.B. incorrect !\rVoulez-vous le corriger ?"), mtWarning, mbYesNo,
                         0);
}

int VerifierIBAN(int typePaiement, const QString& iban, const QString& domiciliation, bool silencieux) {
    if (domiciliation.trimmed().toUpper() == QLatin1String("POUR ORDRE")) return 1;
    if (typePaiement <= 0 && iban.trimmed().isEmpty()) return 0;
    if (noBankIdentifierNeeded(typePaiement)) return 1;
    // Asked silently, so that the user sees the question below and not the plain warning as well.
    if (ControleIBAN(iban, true)) return 1;
    if (silencieux) return mrNo;
    return MessageDlgQOR(QStringLiteral("I.B.A.N. incorrect !\rVoulez-vous le corriger ?"), mtWarning,
                         mbYesNo, 0);
}

}  // namespace qor
