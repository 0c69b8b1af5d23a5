/*
 * Converts and rounds amounts, formats and tests short texts, computes tool bar positions and
 * deletes files in work folders. Reading an amount strips the text first, then accepts only the
 * decimal mark of the running program. The results for amounts and folders depend on shared
 * settings read at each call: the program description, the number of decimals and the two work
 * roots. Emptying a folder passes through one check against those roots before the recursive
 * deletion starts, and the disk preparation relies on that same check.
 */
#include "framework/tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/program_description.h"
#include "platform/text/formats.h"

namespace qor {

// ---- amounts ----

QString MontantToStr(Currency amount) {
    return formatAmount(amount, DecimalesMonetaires);
}

QString NettoyerMontant(const QString& text) {
    // Where the program does not keep the sign, "-12" comes out as "12".
    const bool signe = currentProgram().amountsKeepMinus;
    QString out;
    for (QChar c : text)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') ||
            (signe && c == QLatin1Char('-')) || c == QLatin1Char('.'))
            out.append(c);
    return out.isEmpty() ? QStringLiteral("0") : out;
}

Currency StrToMontant(const QString& text) {
    // Letters, blanks and currency signs are gone before the parse, so "abc" or an empty text
    // reads as "0" instead of throwing.
    const QString clean = NettoyerMontant(text);
    // Only the program's decimal separator reads as one; any other mark makes the text unreadable.
    const QChar decimal = programNumberFormat().decimalSeparator;
    QString normalized = clean;
    // With a decimal comma, "1 234,56" becomes "1234.56", while "1.234,56" throws because of its
    // dot. The exception carries the text as it was received, not the stripped one.
    for (QChar& c : normalized) {
        if (c == decimal)
            c = QLatin1Char('.');
        else if (c == QLatin1Char('.') || c == QLatin1Char(','))
            throw EConversionMontant(text);
    }
    const std::optional<Currency> value = Currency::parse(normalized);
    if (!value) throw EConversionMontant(text);
    return *value;
}

Currency ArrondirMontant(int n, Currency amount) {
    n = std::clamp(n, 0, 4);
    if (n == 4) return amount;  // ten-thousandths are all there is
    std::int64_t divisor = 1;   // ten-thousandths per unit of the (n+1)-th decimal
    // For n = 2 the divisor is 10, for n = 0 it is 1000. Dividing by it leaves the deciding
    // decimal as the last digit of x.
    for (int i = n + 1; i < 4; ++i) divisor *= 10;
    const std::int64_t raw = amount.raw();
    // Working on the absolute value makes both signs round alike. With n = 2, 1.2350 has raw
    // 12350: x = 1235, last = 5, x becomes 1240 and the result is 1.24. For 1.2349, x = 1234 and
    // the result is 1.23, since the final 9 was cut off by the division.
    std::int64_t x = (raw < 0 ? -raw : raw) / divisor;
    const std::int64_t last = x % 10;
    x = last < 5 ? x - last : x + (10 - last);
    const std::int64_t rounded = x * divisor;
    return Currency::fromRaw(raw < 0 ? -rounded : rounded);
}

// ---- texts ----

QString CompleterGauche(const QString& text, const QString& filler, int length) {
    if (text.length() >= length || filler.length() != 1) return text;
    return QString(length - text.length(), filler.at(0)) + text;
}

QString CompleterDroite(const QString& text, const QString& filler, int length) {
    if (text.length() >= length || filler.length() != 1) return text;
    return text + QString(length - text.length(), filler.at(0));
}

QString NumeroAvecLettreCle(long long number, int length) {
    static const QString letters = QStringLiteral("ABCDEFGHJKLMNPRSTUVWXYZ");
    if (number < 0) return QString();
    // The key comes from the number itself, not from its padded form, and the modulus must equal
    // the count of letters. For 25 and length 5: 25 % 23 = 2, so "00025C". A number longer than
    // the length is kept whole.
    return CompleterGauche(QString::number(number), QStringLiteral("0"), length) +
           letters.at(static_cast<int>(number % 23));
}

QString ExtraireNumero(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
        else if (c == QLatin1Char(' '))
            continue;
        else if (c == QLatin1Char('-'))
            return out;
        else
            return QString();
    }
    return out;
}

QString GarderAlphanumerique(const QString& text) {
    QString out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Explicit ranges keep accented letters out, which a Unicode letter test would let
        // through.
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) out.append(c);
    }
    return out;
}

QString OuiNon(bool value) {
    return value ? QStringLiteral("OUI") : QStringLiteral("NON");
}

bool EstOui(const QString& text) {
    const QString up = text.toUpper();
    return up == QLatin1String("OUI") || up == QLatin1String("O");
}

QString SiAlorsChaine(bool condition, const QString& a, const QString& b) {
    return condition ? a : b;
}

bool ContientLettre(const QString& text) {
    const int n = std::min<int>(7, static_cast<int>(text.length()));
    for (int i = 0; i < n; ++i)
        if (text.at(i) >= QLatin1Char('A') && text.at(i) <= QLatin1Char('Z')) return true;
    return false;
}

bool CompteSoumisMarche(const QString& numero) {
    // The order is that of texts, not of values: "631000" is in the range although it is larger
    // than 69 as a number.
    const bool inRange = QString::compare(numero, QLatin1String("63")) >= 0 &&
                         QString::compare(numero, QLatin1String("69")) < 0;
    return !(inRange && !numero.startsWith(QLatin1String("6511")));
}

int IndiceTypeTiers(const std::vector<QChar>& rattachements, int n, bool seulementNonRattaches) {
    if (n < 0 || n >= static_cast<int>(rattachements.size())) return -1;
    if (!seulementNonRattaches) return n;
    int seen = -1;
    // Counting starts at -1 so that n is zero-based: with flags O, N, N, n = 1 gives index 2.
    for (int i = 0; i < static_cast<int>(rattachements.size()); ++i)
        if (rattachements[static_cast<std::size_t>(i)] == QLatin1Char('N') && ++seen == n) return i;
    return -1;
}

// ---- tool bar ----

std::vector<std::optional<int>> PositionnerBoutons(const std::vector<BoutonBarre>& controls) {
    std::vector<std::optional<int>> positions(controls.size());
    int x = 0;
    // Starting as if a separator came before makes a leading one take no room.
    bool previousFlat = true;
    const int count = static_cast<int>(controls.size());
    for (int tag = 1; tag <= count; ++tag) {
        const auto it = std::find_if(controls.begin(), controls.end(),
                                     [tag](const BoutonBarre& b) { return b.tag == tag; });
        // A hidden control leaves previousFlat as it was, so the separators on either side of it
        // count as consecutive.
        if (it == controls.end() || !it->visible) continue;
        const auto index = static_cast<std::size_t>(it - controls.begin());
        if (it->flat && previousFlat) {
            // The repeated separator is laid over the previous one and x does not move. Widths 20,
            // 5 (flat), 5 (flat), 20 give positions 0, 20, 20, 25.
            positions[index] = std::max(0, x - it->width);
        } else {
            positions[index] = x;
            x += it->width;
        }
        previousFlat = it->flat;
    }
    return positions;
}

// ---- folders ----

namespace {

bool isUnder(const QString& canonical, const QString& root) {
    if (root.trimmed().isEmpty()) return false;
    const QString rootCanonical = QFileInfo(root).canonicalFilePath();
    if (rootCanonical.isEmpty()) return false;
    // The added slash keeps a sibling such as "/work2" from passing as a folder under "/work".
    return canonical == rootCanonical || canonical.startsWith(rootCanonical + QLatin1Char('/'));
}

// Deletes the content of a folder; true when the last deletion attempted succeeded (or none was).
bool emptyContent(const QString& path) {
    bool last = true;
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        // The link test comes first because isDir() follows links: a link to a folder must be
        // removed as a file, not entered.
        if (entry.isSymLink() || !entry.isDir()) {
            last = QFile::remove(entry.absoluteFilePath());
        } else {
            // The result can be ignored here, as rmdir fails on a folder that still holds
            // something.
            emptyContent(entry.absoluteFilePath());
            last = QDir(path).rmdir(entry.fileName());
        }
    }
    return last;
}

}  // namespace

bool EstDossierDuProgramme(const QString& folder) {
    if (folder.trimmed().isEmpty()) return false;
    const QFileInfo info(folder);
    if (!info.isDir()) return false;
    // Links and ".." are resolved before comparing, so a link placed in a work folder is judged by
    // its target.
    const QString canonical = info.canonicalFilePath();
    return isUnder(canonical, RepTransfert) || isUnder(canonical, RepTemporaire);
}

bool ViderDossier(const QString& folder) {
    if (!EstDossierDuProgramme(folder)) return false;
    return emptyContent(QFileInfo(folder).canonicalFilePath());
}

bool PreparerDisquette(const QString& folder) {
    // Hidden and system entries count too, matching what the deletion lists.
    if (QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return true;
    if (MessageDlgQOR(QStringLiteral("La disquette n'est pas vide.\rVoulez vous effacer son contenu ? "),
                      mtWarning, mbYesNo, 0) != mrYes)
        return false;
    // A folder outside the work roots is refused here even after a Yes, and ends in the warning
    // below.
    if (ViderDossier(folder)) return true;
    MessageDlgQOR(QStringLiteral("Effacement de la disquette impossible. "), mtWarning, mbOKOnly, 0);
    return false;
}

int SupprimerFichiers(const QString& folder, const QStringList& names) {
    int deleted = 0;
    const QDir dir(folder);
    for (const QString& name : names) {
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
            name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
            continue;
        // A file that is absent or cannot be removed is not counted, and the loop goes on with the
        // next name.
        if (QFile::remove(dir.filePath(name))) ++deleted;
    }
    return deleted;
}

}  // namespace qor
